// "Kategorien zuordnen" in the window: the dialog lists the supplier's
// categories with their products and shows what each becomes; the mapping
// applied is a step that saved steps carry, so that the batch gives the
// window's bytes, this week and next week, when "Prüfen" and the batch name
// the new categories the mapping has no entry for.
#include "batch_here.h"
#include "files.h"
#include "test_window.h"
#include "ui/findings_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

const QString kSample = QStringLiteral(TABULON_SAMPLE_FEED);

// The files of two export folders are alike, byte for byte (the state
// holds the time of its export).
void CompareFolders(const QString& window, const QString& batch)
{
    const QStringList files = FilesIn(window);
    QVERIFY(files.contains(u"export.csv"_s));
    QCOMPARE(FilesIn(batch), files);
    for (const QString& file : files) {
        if (file != u"exportstand.tabulon"_s) {
            QVERIFY2(ReadAll(QDir(window).filePath(file)) == ReadAll(QDir(batch).filePath(file)),
                     qPrintable(file));
        }
    }
}

// The sample with next week's two new categories.
QByteArray NextWeek()
{
    return ReadAll(kSample) +
           "N-1;Sonnenhut;Lederwerk;Neu>Sommer;19,90;hut.jpg;Ein Hut.;3\r\n"
           "N-2;Kreisel;Holzmanufaktur;Kinder>Spielzeug;9,90;kreisel.jpg;Ein Kreisel.;5\r\n";
}

// A feed of `rows` products in 2,000 categories of three levels.
QByteArray GeneratedFeed(int rows)
{
    QByteArray feed = "Artikelnummer;Produktname;Kategorie;Preis\r\n";
    for (int i = 0; i < rows; ++i) {
        const int path = i % 2000;
        feed += "A-" + QByteArray::number(i) + ";Produkt " + QByteArray::number(i) + ";Bereich " +
                QByteArray::number(path % 20) + ">Gruppe " + QByteArray::number(path % 500) +
                ">Sorte " + QByteArray::number(path) + ";9.90\r\n";
    }
    return feed;
}

} // namespace

class CategoryMappingWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theWindowsMappingRunsTheSameInTheBatchEveryWeek()
    {
        TestWindow w;
        TForm1& form = *w.form;
        w.chosen = kSample;
        Click(form, "Button1");
        const QString shopList = w.dir.filePath(u"shop.txt"_s);
        WriteFile(shopList, "Schuhe > Herren\r\nStiefel\r\nFrauen\r\nKüche > Töpfe\r\n");
        const QString saved = w.dir.filePath(u"zuordnung.csv"_s);
        w.fillMapping = [&](CategoryMappingDialog& dialog) {
            // The sample's ten categories of four products and the paths
            // above them.
            QCOMPARE(dialog.PathCount(), 25);
            QCOMPARE(dialog.ShownPath(u"Herren"_s)->products, 8);
            QCOMPARE(dialog.ShownPath(u"herren>schuhe>sneaker"_s)->products, 4);
            QVERIFY(dialog.SetShopPath(u"Herren > Schuhe"_s, u"Schuhe > Herren"_s));
            QVERIFY(dialog.SetShopPath(u"Herren > Schuhe > Stiefel"_s, u"Stiefel"_s));
            QVERIFY(dialog.SetShopPath(u"Damen"_s, u"Frauen"_s));
            QVERIFY(dialog.SetShopPath(u"Sport"_s, u"Sport & Freizeit"_s));
            QVERIFY(dialog.SetShopPath(u"Wohnen > Küche > Töpfe"_s, u"Küche > Töpfe"_s));
            QCOMPARE(dialog.ShownPath(u"Herren > Schuhe > Sneaker"_s)->becomes,
                     u"Schuhe > Herren > Sneaker  (nach \"Herren > Schuhe\")"_s);
            QCOMPARE(dialog.ShownPath(u"Herren > Schuhe > Stiefel"_s)->becomes, u"Stiefel"_s);
            QCOMPARE(dialog.ShownPath(u"Kinder > Bekleidung > Jacken"_s)->becomes, u"bleibt"_s);
            // The shop's list marks what the shop has not.
            QVERIFY(dialog.LoadShopList(shopList));
            QVERIFY(!dialog.ShownPath(u"Damen"_s)->notInShopList);
            QVERIFY(dialog.ShownPath(u"Sport"_s)->notInShopList);
            // A "|" in a shop path is refused until it is mended.
            QVERIFY(dialog.SetShopPath(u"Garten"_s, u"Garten|Werkzeug"_s));
            QVERIFY(!dialog.Apply());
            QCOMPARE(dialog.Problem(),
                     u"Bei \"Garten\": Die Shop-Kategorie \"Garten|Werkzeug\" enthält \"|\"; die "
                     "Ebenen werden mit \">\" getrennt (\"Herren > Schuhe\")."_s);
            QVERIFY(dialog.SetShopPath(u"Garten"_s, {}));
            QVERIFY(dialog.SaveMapping(saved));
        };
        Click(form, "Button20");
        QVERIFY2(w.boxes.errors.isEmpty(), qPrintable(w.boxes.errors.join(u'\n')));
        // The file, most products first, as written by hand.
        QCOMPARE(ReadAll(saved), QByteArray("\xEF\xBB\xBF"
                                            "Lieferant;Shop\r\n"
                                            "Damen;Frauen\r\n"
                                            "Herren > Schuhe;Schuhe > Herren\r\n"
                                            "Sport;Sport & Freizeit\r\n"
                                            "Herren > Schuhe > Stiefel;Stiefel\r\n"
                                            "Wohnen > Küche > Töpfe;Küche > Töpfe\r\n"));
        QCOMPARE(form.statusBar()->currentMessage(),
                 u"Kategorien zuordnen: 28 Zellen geändert; 3 Kategorien ohne Zuordnung (12 "
                 "Produkte)"_s);
        QCOMPARE(form.StringGrid1().Cells(3, 1), u"Schuhe > Herren > Sneaker"_s);
        QCOMPARE(form.StringGrid1().Cells(3, 2), u"Stiefel"_s);
        QCOMPARE(form.StringGrid1().Cells(3, 3), u"Frauen > Taschen > Umhängetaschen"_s);

        // Right after it the dialog changes that mapping: it shows the table
        // before it with the entries as they were, and the new mapping takes
        // its place (one step, once in the saved steps).
        for (const QString& women : {u"Damenmode"_s, u"Frauen"_s}) {
            w.fillMapping = [&](CategoryMappingDialog& dialog) {
                QCOMPARE(dialog.PathCount(), 25);
                QCOMPARE(dialog.Entries().size(), std::size_t{5});
                QVERIFY(dialog.SetShopPath(u"Damen"_s, women));
            };
            Click(form, "Button20");
            QVERIFY(w.mappingNote.isEmpty());
            QCOMPARE(form.StringGrid1().Cells(3, 3), women + u" > Taschen > Umhängetaschen"_s);
        }
        Trigger(form, "Rueckgaengig1");
        QCOMPARE(form.StringGrid1().Cells(3, 3), u"Damen>Taschen>Umhängetaschen"_s);
        Trigger(form, "Wiederholen1");
        QCOMPARE(form.StringGrid1().Cells(3, 3), u"Frauen > Taschen > Umhängetaschen"_s);

        form.findChild<QCheckBox*>(u"CheckBox3"_s)->setChecked(true);
        Trigger(form, "alleDaten1");
        QVERIFY2(w.boxes.errors.isEmpty(), qPrintable(w.boxes.errors.join(u'\n')));
        QVERIFY2(w.boxes.notices.last().contains(
                     u"Nur zugeordnete Kategorien: 12 Produkte nicht exportiert"_s),
                 qPrintable(w.boxes.notices.last()));
        w.stepsToSave = w.dir.filePath(u"lieferant.schritte"_s);
        Trigger(form, "ArbeitsschritteSpeichern1");
        const QByteArray steps = ReadAll(w.stepsToSave);
        QVERIFY2(steps.contains("\n--kategorie-spalte 3=Kategorie\n"
                                "--zuordnung-eintrag Damen Frauen\n"
                                "--zuordnung-eintrag \"Herren > Schuhe\" \"Schuhe > Herren\"\n"),
                 steps.constData());
        QCOMPARE(steps.count("\n--kategorien-zuordnen\n"), 1);
        QVERIFY(steps.contains("\n--nur-zugeordnete\n"));

        const QString windowFolder = QDir(w.dir.path()).filePath(u"export"_s);
        QTemporaryDir batchFolder;
        const BatchOutput batch = RunBatchHere(
            {u"--ausgabe"_s, batchFolder.path(), u"--schritte"_s, w.stepsToSave, kSample});
        QVERIFY2(batch.code == 0, qPrintable(batch.err));
        CompareFolders(windowFolder, batchFolder.path());

        // Next week: the batch names the two new categories and leaves them
        // out, as the window does with the same steps.
        const QString nextFeed = w.dir.filePath(u"naechste_woche.csv"_s);
        WriteFile(nextFeed, NextWeek());
        QTemporaryDir nextBatch;
        const BatchOutput next = RunBatchHere(
            {u"--ausgabe"_s, nextBatch.path(), u"--schritte"_s, w.stepsToSave, nextFeed});
        QVERIFY2(next.code == 0, qPrintable(next.err));
        const QString warning =
            u"Warnung: Spalte 3 (Kategorie): 5 Kategorien ohne Zuordnung: \"Garten > Werkzeug > "
            "Scheren\" (4 Produkte), \"Kinder > Bekleidung > Jacken\" (4 Produkte), \"Wohnen > "
            "Möbel > Tische\" (4 Produkte), \"Kinder > Spielzeug\" (1 Produkt), \"Neu > Sommer\" "
            "(1 Produkt)"_s;
        QVERIFY2(next.err.contains(warning + u'\n'), qPrintable(next.err));
        QVERIFY2(next.out.contains(u"Nur zugeordnete Kategorien: 14 Produkte nicht exportiert"_s),
                 qPrintable(next.out));

        TestWindow v;
        TForm1& week2 = *v.form;
        v.chosen = nextFeed;
        Click(week2, "Button1");
        week2.ApplySteps(w.stepsToSave);
        QVERIFY2(v.boxes.errors.isEmpty(), qPrintable(v.boxes.errors.join(u'\n')));
        Click(week2, "Button16"); // Prüfen
        FindingsDialog* findings = week2.Findings();
        QVERIFY(findings != nullptr);
        bool named = false;
        for (int i = 0; i < findings->List()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = findings->List()->topLevelItem(i);
            named = named || (item->text(0) == u"Warnung"_s && warning.endsWith(item->text(3)) &&
                              item->text(3).startsWith(u"5 Kategorien ohne Zuordnung"_s));
        }
        QVERIFY(named);
        Trigger(week2, "alleDaten1");
        QVERIFY2(v.boxes.errors.isEmpty(), qPrintable(v.boxes.errors.join(u'\n')));
        CompareFolders(QDir(v.dir.path()).filePath(u"export"_s), nextBatch.path());

        // The steps mapped the table: the dialog lists its categories as they
        // are now, says so and starts with no entry; the two new ones are
        // mapped by a second mapping, and nothing else moves.
        v.fillMapping = [](CategoryMappingDialog& dialog) {
            QVERIFY(dialog.Entries().empty());
            QCOMPARE(dialog.ShownPath(u"Frauen > Taschen"_s)->becomes, u"bleibt"_s);
            QVERIFY(dialog.SetShopPath(u"Neu > Sommer"_s, u"Sommer"_s));
            QVERIFY(dialog.SetShopPath(u"Kinder > Spielzeug"_s, u"Spielzeug"_s));
        };
        Click(week2, "Button20");
        QVERIFY(v.mappingNote.startsWith(u"Diese Tabelle ist schon zugeordnet"_s));
        QCOMPARE(week2.StringGrid1().Cells(3, 41), u"Sommer"_s);
        QCOMPARE(week2.StringGrid1().Cells(3, 42), u"Spielzeug"_s);
        QCOMPARE(week2.StringGrid1().Cells(3, 3), u"Frauen > Taschen > Umhängetaschen"_s);
        // What stays without an entry is what neither mapping had one for.
        QCOMPARE(week2.statusBar()->currentMessage(),
                 u"Kategorien zuordnen: 2 Zellen geändert; 3 Kategorien ohne Zuordnung (12 "
                 "Produkte)"_s);
        Click(week2, "Button16");
        bool three = false;
        for (int i = 0; i < week2.Findings()->List()->topLevelItemCount(); ++i) {
            three = three || week2.Findings()->List()->topLevelItem(i)->text(3).startsWith(
                                 u"3 Kategorien ohne Zuordnung: \"Garten > Werkzeug > Scheren\""_s);
        }
        QVERIFY(three);
        // Taken back, the dialog opens with the entries of both.
        Trigger(week2, "Rueckgaengig1");
        Trigger(week2, "Rueckgaengig1");
        v.fillMapping = [](CategoryMappingDialog& dialog) {
            QCOMPARE(dialog.Entries().size(), std::size_t{7});
            QCOMPARE(dialog.ShownPath(u"Damen"_s)->shop, u"Frauen"_s);
            QCOMPARE(dialog.ShownPath(u"Neu > Sommer"_s)->shop, u"Sommer"_s);
        };
        v.cancelMapping = true;
        Click(week2, "Button20");
        QVERIFY(v.mappingNote.isEmpty());
        QCOMPARE(v.mappingPaths, 25 + 3); // "Neu", "Neu > Sommer", "Kinder > Spielzeug"
    }

    // 100,000 products in 2,000 categories, 500 entries (a level above the
    // categories): every category in the dialog, the window's bytes from
    // the batch.
    void aBigFeedMapsAlikeInTheWindowAndTheBatch()
    {
        TestWindow w;
        TForm1& form = *w.form;
        w.chosen = w.dir.filePath(u"gross.csv"_s);
        WriteFile(w.chosen, GeneratedFeed(100000));
        Click(form, "Button1");
        Type(form, "Edit4", u"2"_s);
        w.fillMapping = [&](CategoryMappingDialog& dialog) {
            QCOMPARE(dialog.PathCount(), 20 + 500 + 2000);
            QCOMPARE(dialog.ShownPath(u"Bereich 7 > Gruppe 7 > Sorte 7"_s)->products, 50);
            for (int g = 0; g < 500; ++g) {
                QVERIFY(dialog.SetShopPath(u"Bereich %1 > Gruppe %2"_s.arg(g % 20).arg(g),
                                           u"Shop > Gruppe %1"_s.arg(g)));
            }
        };
        Click(form, "Button20");
        QVERIFY2(w.boxes.errors.isEmpty(), qPrintable(w.boxes.errors.join(u'\n')));
        QCOMPARE(
            form.statusBar()->currentMessage(),
            u"Kategorien zuordnen: 100.000 Zellen geändert; jede Kategorie hat einen Eintrag"_s);
        QCOMPARE(form.StringGrid1().Cells(2, 1235), u"Shop > Gruppe 234 > Sorte 1234"_s);
        Trigger(form, "alleDaten1");
        w.stepsToSave = w.dir.filePath(u"gross.schritte"_s);
        Trigger(form, "ArbeitsschritteSpeichern1");
        QTemporaryDir batchFolder;
        const BatchOutput batch = RunBatchHere(
            {u"--ausgabe"_s, batchFolder.path(), u"--schritte"_s, w.stepsToSave, w.chosen});
        QVERIFY2(batch.code == 0, qPrintable(batch.err));
        CompareFolders(QDir(w.dir.path()).filePath(u"export"_s), batchFolder.path());

        // Next week two products in new categories: the batch names them, and
        // the window gives its bytes with the same steps.
        const QString nextFeed = w.dir.filePath(u"gross2.csv"_s);
        WriteFile(nextFeed, GeneratedFeed(100000) +
                                "N-1;Neu eins;Bereich 3>Gruppe 999>Sorte 1;9.90\r\n"
                                "N-2;Neu zwei;Neu;9.90\r\n");
        QTemporaryDir nextBatch;
        const BatchOutput next = RunBatchHere(
            {u"--ausgabe"_s, nextBatch.path(), u"--schritte"_s, w.stepsToSave, nextFeed});
        QVERIFY2(next.code == 0, qPrintable(next.err));
        QVERIFY2(next.err.contains(u"Warnung: Spalte 2 (Kategorie): 2 Kategorien ohne Zuordnung: "
                                   "\"Bereich 3 > Gruppe 999 > Sorte 1\" (1 Produkt), \"Neu\" (1 "
                                   "Produkt)\n"_s),
                 qPrintable(next.err));
        TestWindow v;
        v.chosen = nextFeed;
        Click(*v.form, "Button1");
        v.form->ApplySteps(w.stepsToSave);
        Trigger(*v.form, "alleDaten1");
        QVERIFY2(v.boxes.errors.isEmpty(), qPrintable(v.boxes.errors.join(u'\n')));
        CompareFolders(QDir(v.dir.path()).filePath(u"export"_s), nextBatch.path());
    }
};

QTEST_MAIN(CategoryMappingWindowTest)
#include "category_mapping_window_test.moc"
