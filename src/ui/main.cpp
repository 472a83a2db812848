#include "ui/unit1.h"
#include "ui/window_font.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(u":/tabulonconverter.png"_s));
    // The window's font for the dialogs too: without it Wine, and a Windows
    // without Qt's usual fonts, fall back to a serif face.
    QApplication::setFont(tabulon::WindowFont());

    // The interface is German on every system, Qt's own dialogs and buttons
    // included.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::German), u"qtbase"_s, u"_"_s, u":/translations"_s) ||
        qtTranslator.load(QLocale(QLocale::German), u"qtbase"_s, u"_"_s,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTranslator);
    }

    tabulon::TForm1 form1;
    form1.show();
    // A file handed over by "Öffnen mit" loads once the window is up, so that
    // its progress and its messages show over it.
    QTimer::singleShot(0, &form1, [&form1] { form1.OpenArguments(QApplication::arguments()); });
    return QApplication::exec();
}
