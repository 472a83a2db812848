#include "ui/help_windows.h"

#include "ui/close_buttons.h"
#include "version.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// The width the guide's pictures take at most, within its window.
constexpr int kPictureWidth = 700;

// The guide as the program carries it, with the picture of the window of
// the system it runs on.
QString GuideText()
{
    QFile file(u":/docs/anleitung.md"_s);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QString text = QString::fromUtf8(file.readAll());
#if defined(Q_OS_WIN)
    text.replace(u"(linux.png)"_s, u"(windows.png)"_s);
#endif
    return text;
}

// Space between the paragraphs, and no picture wider than the window.
void FormatGuide(QTextDocument& document)
{
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        if (block.textList() == nullptr && format.bottomMargin() < 8) {
            format.setBottomMargin(8);
            QTextCursor at(block);
            at.setBlockFormat(format);
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat()) {
                continue;
            }
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            const QImage picture =
                document.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
            if (picture.width() > kPictureWidth) {
                image.setWidth(kPictureWidth);
                image.setHeight(picture.height() * kPictureWidth / picture.width());
                QTextCursor at(&document);
                at.setPosition(fragment.position());
                at.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
                at.setCharFormat(image);
            }
        }
    }
    cursor.endEditBlock();
}

} // namespace

GuideWindow::GuideWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"Anleitung"_s);
    setWindowTitle(u"Tabulonconverter – Anleitung"_s);
    auto* layout = new QVBoxLayout(this);
    m_text = new QTextBrowser(this);
    m_text->setObjectName(u"AnleitungText"_s);
    m_text->setOpenExternalLinks(false); // no network: links to the web stay links
    m_text->setSearchPaths({u":/docs"_s});
    m_text->document()->setMarkdown(GuideText());
    FormatGuide(*m_text->document());
    layout->addWidget(m_text);
    AddCloseButtons(this, layout);
    resize(780, 640);
}

namespace {

// Where the licence stands beside the program: LICENSE.txt in the Windows
// folder, the package's copyright file on Linux.
QString LicenseFile()
{
#if defined(Q_OS_WIN)
    return u"LICENSE.txt"_s;
#else
    return u"/usr/share/doc/tabulonconverter/copyright"_s;
#endif
}

// The text of the "Über" box.
QString AboutText()
{
    return u"<h3>Tabulonconverter %1</h3>"
           "<p>Produktlisten (CSV) von Lieferanten für den Import in einen Webshop "
           "vorbereiten.</p>"
           "<p>Lizenz: MIT (siehe %4).<br>"
           "Gebaut mit Qt %2, läuft mit Qt %3; Qt steht unter der GNU LGPL Version 3 "
           "(siehe THIRD-PARTY.txt).</p>"_s.arg(QString::fromLatin1(kVersion),
                                                QString::fromLatin1(QT_VERSION_STR),
                                                QString::fromLatin1(qVersion()), LicenseFile());
}

} // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"UeberTabulonconverter"_s);
    setWindowTitle(u"Über Tabulonconverter"_s);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(AboutText(), this);
    text->setObjectName(u"UeberText"_s);
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    layout->addWidget(text);
    // "OK" closes the box, also by Enter; "Über Qt" only when clicked.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(u"UeberOk"_s);
    ok->setText(u"OK"_s);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QPushButton* aboutQt = buttons->addButton(u"Über Qt"_s, QDialogButtonBox::ActionRole);
    aboutQt->setObjectName(u"UeberQt"_s);
    aboutQt->setAutoDefault(false);
    connect(aboutQt, &QPushButton::clicked, this, [] { QApplication::aboutQt(); });
    layout->addWidget(buttons);
}

} // namespace tabulon
