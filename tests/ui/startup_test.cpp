/*
 * Checks what the window has in place before and around the first command: the error box's text,
 * the titles, the export folder and the menus. The first tests call free functions with plain
 * values; the later ones build a form on a temporary folder and read its state back. Boxes are
 * recorded instead of shown, so a test can compare what would have been reported. Each test makes
 * its own form or folder, so none depends on another having run.
 */
#include "files.h"
#include "session/export_folder.h"
#include "test_window.h"
#include "ui/program_paths.h"
#include "ui/unit1.h"
#include "ui/window_titles.h"

#include "model/error.h"

#include <QAction>
#include <QFile>
#include <QMenuBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

// Qt Test runs the private slots as tests; a slot ending in _data fills the table from which its
// namesake fetches one row per run.
class StartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A full stop is added after a letter, digit, slash or colon, and "ü" before the last letter
    // makes no difference. A text ending in another mark or a space stays as it is, so "Maximum
    // (-1)" gets none, and an empty text stays empty.
    void errorBoxAddsAFullStop_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << u"''abc'' ist kein gültiger Integer-Wert"_s
                                << u"''abc'' ist kein gültiger Integer-Wert."_s;
        QTest::newRow("digit") << u"Fehler 5"_s << u"Fehler 5."_s;
        QTest::newRow("slash") << u"a/"_s << u"a/."_s;
        QTest::newRow("colon") << u"a:"_s << u"a:."_s;
        QTest::newRow("umlaut") << u"Tür"_s << u"Tür."_s;
        QTest::newRow("full stop") << u"Schon gesagt."_s << u"Schon gesagt."_s;
        QTest::newRow("bracket") << u"Maximum (-1)"_s << u"Maximum (-1)"_s;
        QTest::newRow("apostrophe") << u"x'"_s << u"x'"_s;
        QTest::newRow("space") << u"x "_s << u"x "_s;
        QTest::newRow("minus") << u"x-"_s << u"x-"_s;
        QTest::newRow("comma") << u"x,"_s << u"x,"_s;
        QTest::newRow("bang") << u"x!"_s << u"x!"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void errorBoxAddsAFullStop()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorBoxText(message), shown);
    }

    // The title is the file name up to its first dot, with a capital first and small letters after
    // it: TABULON.EXE gives "Tabulon", and tabulon.v2.exe loses ".v2" as well.
    void applicationTitleFromTheProgramFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("linux") << u"/opt/tabulon/tabulonconverter"_s << u"Tabulonconverter"_s;
        QTest::newRow("windows") << u"C:/Tools/TABULON.EXE"_s << u"Tabulon"_s;
        QTest::newRow("first dot") << u"/x/tabulon.v2.exe"_s << u"Tabulon"_s;
    }
    void applicationTitleFromTheProgramFile()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(ApplicationTitleFromProgramPath(path), title);
    }

    // The result ends in a slash, the form in which the tests below hand appDir over. The path
    // with a drive letter is tried on Windows alone.
    void appDirKeepsItsSeparator()
    {
#if defined(Q_OS_WIN)
        QCOMPARE(AppDirFromProgramPath(u"C:/Programme/Tabulonconverter/Tabulonconverter.exe"_s),
                 u"C:/Programme/Tabulonconverter/"_s);
#else
        QCOMPARE(AppDirFromProgramPath(u"/opt/tabulon/tabulonconverter"_s), u"/opt/tabulon/"_s);
#endif
    }

    // The argument counts the header row too, so 120 rows are 119 elements, and a table of just
    // its header shows 0 rather than -1.
    void statusTitleCountsRowsBelowTheHeader()
    {
        QCOMPARE(StatusTitle(120), u"Karvestad Tabulonconverter 0.7 119 Elemente geladen ..."_s);
        QCOMPARE(StatusTitle(1), u"Karvestad Tabulonconverter 0.7 0 Elemente geladen ..."_s);
    }

    void exportFolderIsCreatedOnceAndKept()
    {
        QTemporaryDir dir;
        const QString appDir = dir.path() + u'/';
        QCOMPARE(MakeExportFolder(appDir), dir.filePath(u"export"_s));
        QVERIFY(QFileInfo(dir.filePath(u"export"_s)).isDir());
        QFile kept(dir.filePath(u"export/export.csv"_s));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("a");
        kept.close();
        // The second call meets an existing folder with a file in it: it must return the same path
        // and leave the file there.
        QCOMPARE(MakeExportFolder(appDir), dir.filePath(u"export"_s));
        QVERIFY(QFile::exists(kept.fileName()));
        // Hidden files are listed too, so a leftover probe file with a hidden name would also fail
        // this.
        QCOMPARE(QDir(dir.filePath(u"export"_s)).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"export.csv"_s}); // the test of the folder leaves nothing behind
    }

    // A file named "export" beside the program is left alone, silently; the
    // exports go to the documents folder instead.
    void aFileNamedExportIsLeftAlone()
    {
        QTemporaryDir dir;
        // Stands in for the user's documents folder, so the test writes nothing there. Folders and
        // boxes are declared before the form and so outlive it.
        QTemporaryDir documents;
        QFile file(dir.filePath(u"export"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kein Ordner");
        file.close();
        RecordingBoxes boxes;
        TForm1::Options options;
        options.appDir = dir.path() + u'/';
        options.documentsDir = documents.path();
        options.boxes = &boxes;
        TForm1 form(options);
        QVERIFY(QFileInfo(file.fileName()).isFile());
        // "kein Ordner" is 11 bytes: the file was neither replaced nor rewritten.
        QCOMPARE(file.size(), qint64(11));
        QCOMPARE(form.ExportFolder(), documents.filePath(u"Tabulonconverter/export"_s));
        QVERIFY(QFileInfo(form.ExportFolder()).isDir());
        QVERIFY(boxes.errors.isEmpty());
        QVERIFY(boxes.notices.isEmpty());
    }

    void windowStartsWithTitleMenusAndExportFolder()
    {
        TestWindow w;
        TForm1& form = *w.form;
        const QTemporaryDir& dir = w.dir;
        form.show();
        // The size below is read once the window is exposed, when its layout has been applied.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.objectName(), u"Form1"_s);
        QCOMPARE(form.windowTitle(), u"Karvestad Tabulonconverter 0.7"_s);
        QVERIFY(QFileInfo(dir.filePath(u"export"_s)).isDir());
        QCOMPARE(form.AppDir(), dir.path() + u'/');
        QCOMPARE(form.centralWidget()->size(), QSize(749, 583));

        const QList<QAction*> top = form.menuBar()->actions();
        QCOMPARE(top.size(), 4);
        QCOMPARE(Shown(top[0]->text()), u"Programm"_s);
        QCOMPARE(Shown(top[1]->text()), u"Bearbeiten"_s);
        QCOMPARE(Shown(top[2]->text()), u"Datei"_s);
        QCOMPARE(Shown(top[3]->text()), u"Hilfe"_s);
        for (const char* name : {"Rueckgaengig1", "Wiederholen1"}) {
            auto* item = form.findChild<QAction*>(QString::fromLatin1(name));
            QVERIFY(item);
            QVERIFY(!item->isEnabled()); // nothing done yet
        }
        auto* beenden = form.findChild<QAction*>(u"Beenden1"_s);
        QVERIFY(beenden);
        QCOMPARE(Shown(beenden->text()), u"Beenden"_s);
        QVERIFY(form.findChild<QAction*>(u"alleDaten1"_s));
        QVERIFY(form.findChild<QAction*>(u"gefilterteDaten1"_s));

        // Before any load the tables already have a size of their own.
        QCOMPARE(form.StringGrid1().ColCount(), 5);
        QCOMPARE(form.StringGrid1().RowCount(), 5);
        QCOMPARE(form.StringGrid2().RowCount(), 5);
    }

    void statusTitleShowsTheLoadedRows()
    {
        TestWindow w;
        TForm1& form = *w.form;
        w.chosen = w.dir.filePath(u"kopf.csv"_s); // a header and no product
        WriteFile(w.chosen, "Artikelnummer;Name\r\n");
        form.Button1Click();
        QCOMPARE(form.StringGrid1().RowCount(), 1);
        // Another title is set first, so the comparison proves that UpdateStatusTitle writes it
        // and not that the load left it there.
        form.setWindowTitle(u"anders"_s);
        form.UpdateStatusTitle();
        QCOMPARE(form.windowTitle(), u"Karvestad Tabulonconverter 0.7 0 Elemente geladen ..."_s);
    }

    void aFailingCommandShowsTheErrorBoxAndTheWindowGoesOn()
    {
        TestWindow w;
        TForm1& form = *w.form;
        RecordingBoxes& boxes = w.boxes;
        form.RunCommand([&form] {
            // The model counts rows without the header, so its row 0 is row 1 of the grid, read
            // back below as Cells(0, 1).
            QAbstractItemModel* cells = form.findChild<QTableView*>(u"StringGrid1"_s)->model();
            cells->setData(cells->index(0, 0), u"schon geschrieben"_s, Qt::EditRole);
            throw NotAnIntegerError(u"abc"_s);
        });
        QCOMPARE(boxes.errors, QStringList{u"''abc'' ist kein gültiger Integer-Wert."_s});
        // What the command did before it failed stays.
        QCOMPARE(form.StringGrid1().Cells(0, 1), u"schon geschrieben"_s);

        // A failure must not leave the form marked as busy: the next command runs, and the error
        // count stays at 1.
        bool ran = false;
        form.RunCommand([&ran] { ran = true; });
        QVERIFY(ran);
        QCOMPARE(boxes.errors.size(), 1);
    }

    void noCommandStartsWhileOneRuns()
    {
        TestWindow w;
        TForm1& form = *w.form;
        int inner = 0;
        // The inner call comes while the outer command is still running; it is dropped, so the
        // counter is still 0 once the outer one has returned.
        form.RunCommand([&] { form.RunCommand([&] { ++inner; }); });
        QCOMPARE(inner, 0);
    }

    void beendenClosesWithoutAQuestion()
    {
        TestWindow w;
        TForm1& form = *w.form;
        RecordingBoxes& boxes = w.boxes;
        form.show();
        // The window has to be visible first, or the check that it is hidden afterwards would hold
        // without any closing.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.findChild<QAction*>(u"Beenden1"_s)->trigger();
        QVERIFY(!form.isVisible());
        QVERIFY(boxes.notices.isEmpty());
        QVERIFY(boxes.errors.isEmpty());
    }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
