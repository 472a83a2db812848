// Builds the real window, loads a product list the way "Laden" does, opens
// the panel "Gestaltungsoptionen" (or the one named) and saves a picture of
// the window; with "Anleitung", of the guide's window; with "nur" after the
// panel, of that panel alone, whole (also where the column scrolls); with
// "alle", of the four panels side by side.
//
//   tabulonconverter-screenshot OUT.png [LIST.csv [PANEL [nur]]]
//
// Runs offscreen (QT_QPA_PLATFORM=offscreen) or on a display.

#include "ui/category_panel.h"
#include "ui/unit1.h"
#include "ui/window_font.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setFont(tabulon::WindowFont()); // as the program does
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr,
                     "usage: tabulonconverter-screenshot OUT.png [LIST.csv [PANEL [nur]]]\n"
                     "PANEL: Laden, CategoryPanel1 (the default), CategoryPanel2, Tabelle;\n"
                     "Anleitung: the guide's window instead of the main window;\n"
                     "nur: the panel alone; PANEL alle: the four panels side by side\n");
        return 2;
    }
    const QString out = args[1];
    const QString list = args.size() > 2 ? args[2] : QStringLiteral(TABULON_SAMPLE_FEED);

    QTemporaryDir programFolder; // the export folder goes there, not beside this tool
    tabulon::TForm1::Options options;
    options.appDir = programFolder.path() + u'/';
    tabulon::TForm1 form(options);
    form.show();
    form.RunCommand([&] { form.LoadFile(list); });
    const QString panel = args.size() > 3 ? args[3] : u"CategoryPanel1"_s;
    QWidget* shown = &form;
    if (panel == u"Anleitung"_s) {
        form.Anleitung1Click();
        shown = form.Guide();
    }
    if (panel == u"alle"_s) {
        // Every panel open, side by side: each label of each panel at once.
        const QString names[] = {u"Laden"_s, u"CategoryPanel1"_s, u"CategoryPanel2"_s,
                                 u"Tabelle"_s};
        QList<QPixmap> shots;
        for (const QString& name : names) {
            auto* each = form.findChild<tabulon::CategoryPanel*>(name);
            each->SetOpen(true);
            QApplication::processEvents();
            shots += each->grab();
        }
        int width = 0;
        int height = 0;
        for (const QPixmap& shot : shots) {
            width += shot.width();
            height = std::max(height, shot.height());
        }
        QPixmap all(width, height);
        all.setDevicePixelRatio(shots.front().devicePixelRatio());
        all.fill(form.palette().color(QPalette::Window));
        QPainter paint(&all);
        int x = 0;
        for (const QPixmap& shot : shots) {
            paint.drawPixmap(QPointF(x / shot.devicePixelRatio(), 0), shot);
            x += shot.width();
        }
        paint.end();
        return all.save(out) ? 0 : 1;
    }
    auto* open =
        form.findChild<tabulon::CategoryPanel*>(shown == &form ? panel : u"CategoryPanel1"_s);
    if (open == nullptr) {
        std::fprintf(stderr, "no panel %s\n", qPrintable(panel));
        return 2;
    }
    open->SetOpen(true);
    if (args.size() > 4 && args[4] == u"nur"_s) {
        shown = open;
    }

    int status = 0;
    QTimer::singleShot(200, &form, [&] {
        if (!shown->grab().save(out)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
            status = 1;
        }
        QApplication::quit();
    });
    QApplication::exec();
    return status;
}
