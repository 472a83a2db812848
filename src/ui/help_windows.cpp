#include "ui/help_windows.h"

#include "ui/close_buttons.h"
#include "version.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

GuideWindow::GuideWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"Anleitung"_s);
    setWindowTitle(u"Tabulonconverter – Anleitung"_s);
    auto* layout = new QVBoxLayout(this);
    m_text = new QTextBrowser(this);
    m_text->setObjectName(u"AnleitungText"_s);
    m_text->setOpenExternalLinks(false); // no network: links to the web stay links
    m_text->setSource(QUrl(u"qrc:/docs/anleitung.md"_s), QTextDocument::MarkdownResource);
    layout->addWidget(m_text);
    AddCloseButtons(this, layout);
    resize(780, 640);
}

namespace {

// The text of the "Über" box.
QString AboutText()
{
    return u"<h3>Tabulonconverter %1</h3>"
           "<p>Produktlisten (CSV) von Lieferanten für den Import in einen Webshop "
           "vorbereiten.</p>"
           "<p>Lizenz: MIT (siehe LICENSE).<br>"
           "Gebaut mit Qt %2, läuft mit Qt %3; Qt steht unter der GNU LGPL Version 3 "
           "(siehe THIRD-PARTY.txt).</p>"_s.arg(QString::fromLatin1(kVersion),
                                                QString::fromLatin1(QT_VERSION_STR),
                                                QString::fromLatin1(qVersion()));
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
    QPushButton* aboutQt =
        AddCloseButtons(this, layout)->addButton(u"Über Qt"_s, QDialogButtonBox::ActionRole);
    aboutQt->setObjectName(u"UeberQt"_s);
    connect(aboutQt, &QPushButton::clicked, this, [] { QApplication::aboutQt(); });
}

} // namespace tabulon
