// "Export für:" and "Prüfen" in the window: the roles shown before an export
// for WooCommerce, the export the batch program writes too, the choice in
// saved steps, and the list of findings that leads to the cell.
#include "batch_here.h"
#include "files.h"
#include "grid_text.h"
#include "test_window.h"
#include "ui/findings_dialog.h"
#include "ui/grid_view.h"
#include "ui/roles_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

// Folder of the sample files, set by the build; TABULON_SAMPLES must expand to a string literal.
// File names are appended with a leading slash.
const QString kSamples = QStringLiteral(TABULON_SAMPLES);

// The caption must match an entry of the list exactly: findText gives -1 otherwise, and setting
// that would clear the choice. A failed QVERIFY leaves this helper alone, so the calling test is
// marked as failed but runs on.
void ChooseImporter(TForm1& form, const QString& caption)
{
    auto* choice = form.findChild<QComboBox*>(u"ComboBox1"_s);
    QVERIFY(choice != nullptr);
    const int index = choice->findText(caption);
    QVERIFY(index >= 0);
    choice->setCurrentIndex(index);
}

// Loads `feed` as "Laden" does, from a file of the window's folder.
void LoadFeed(TestWindow& w, const QByteArray& feed)
{
    // The path is set first because the click asks for it. It stays in `chosen` afterwards, and
    // tests hand it to the batch program as its input. A second call in the same window overwrites
    // feed.csv.
    w.chosen = w.dir.filePath(u"feed.csv"_s);
    WriteFile(w.chosen, feed);
    Click(*w.form, "Button1");
}

// A supplier's week: products A-0001 to A-0300 with a price and an image.
// The next week drops A-0010 to A-0019, raises the price of A-0100 to
// A-0104, adds N-0001 to N-0020 and puts the last product first.
QByteArray WeekFeed(bool next)
{
    // Without `next` there are 300 rows. With it there are 300 - 10 + 20 = 310, of which 5 have a
    // new price and 285 are as before. The tests below count on these numbers.
    QList<QByteArray> rows;
    for (int i = 1; i <= 300; ++i) {
        if (next && i >= 10 && i <= 19) {
            continue;
        }
        // Padded to four digits, so 7 becomes A-0007 and the numbers have one length.
        const QByteArray number = QByteArray::number(i).rightJustified(4, '0');
        const QByteArray price = next && i >= 100 && i <= 104 ? "13.50" : "12.50";
        rows += "A-" + number + ";Produkt " + number + ";" + price + ";https://bilder.example/a" +
                number + ".jpg";
    }
    if (next) {
        // Taken before the new products are appended, so it is A-0300 that moves to the top. Its
        // content stays the same: a comparison by position instead of by article number would
        // report nearly the whole table as changed.
        rows.prepend(rows.takeLast());
        for (int i = 1; i <= 20; ++i) {
            const QByteArray number = QByteArray::number(i).rightJustified(4, '0');
            rows += "N-" + number + ";Neu " + number + ";9.90;https://bilder.example/n" + number +
                    ".jpg";
        }
    }
    return "Artikelnummer;Produktname;Preis;Bild\r\n" + rows.join("\r\n") + "\r\n";
}

} // namespace

// Most tests take the same way: load a feed, choose the importer, trigger "alleDaten1" and read
// what landed in the window's export folder. `answerRoles` stands for the user in the roles
// dialog, and `rolesShown`, `lostShown` and `boxes` record what the window showed. Where the batch
// is compared, the steps are saved from the window and RunBatchHere applies them to the same feed
// in a folder of its own, so a difference between the two ways shows up as different bytes.
class ImporterWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theExportForWooCommerceShowsTheRolesAndChecksFirst()
    {
        TestWindow w;
        TForm1& form = *w.form;
        w.chosen = kSamples + u"/produkte.csv"_s;
        Click(form, "Button1");
        form.ApplySteps(kSamples + u"/produkte.schritte"_s);
        // Applying the sample's steps leaves the choice at the plugin, so WooCommerce has to be
        // chosen after them.
        QCOMPARE(form.ExportFor(), Importer::Plugin);
        ChooseImporter(form, u"WooCommerce-Importer"_s);
        const QString folder = QDir(w.dir.path()).filePath(u"export"_s);

        // "Abbrechen" writes nothing.
        w.answerRoles = [](const std::vector<Role>&) { return std::nullopt; };
        Trigger(form, "alleDaten1");
        const std::vector<Role> found = {Role::Sku,        Role::Name,         Role::Attribute,
                                         Role::Categories, Role::RegularPrice, Role::Images,
                                         Role::Type,       Role::ButtonText,   Role::Tags};
        QCOMPARE(w.rolesShown, found);
        QCOMPARE(FilesIn(folder), QStringList());

        // The sample's images are bare file names: the check stops the export
        // and offers its findings.
        w.answerRoles = {};
        Trigger(form, "alleDaten1");
        QCOMPARE(w.boxes.questions,
                 QStringList{u"\"Prüfen\" hat 80 Fehler gefunden: der "
                             "WooCommerce-Importer nähme diese Zeilen falsch oder gar nicht. Es "
                             "wurde nichts exportiert."_s});
        QCOMPARE(FilesIn(folder), QStringList());
        // The question was answered with no, so no list of findings may have been opened.
        // `answerYes` below turns the same question the other way.
        QVERIFY(form.Findings() == nullptr);
        w.boxes.answerYes = true; // "Befunde anzeigen"
        Trigger(form, "alleDaten1");
        QVERIFY(form.Findings() != nullptr);
        QCOMPARE(FilesIn(folder), QStringList());

        // The choice is saved with the export's shape, and applied back.
        w.stepsToSave = w.dir.filePath(u"woo.schritte"_s);
        Trigger(form, "ArbeitsschritteSpeichern1");
        // The end of the file is compared, so the order counts too: the shape of the export, then
        // the importer, then the check.
        QVERIFY(
            ReadAll(w.stepsToSave).endsWith("--teilen 15\n--export-fuer woocommerce\n--pruefen\n"));
        // Switched away first. Without this the choice would still be WooCommerce and the last
        // comparison would hold even if the steps file were ignored.
        ChooseImporter(form, u"Import-Plugin (Listen mit |)"_s);
        WriteFile(w.dir.filePath(u"nur-export.schritte"_s), "--export-fuer woocommerce\n");
        form.ApplySteps(w.dir.filePath(u"nur-export.schritte"_s));
        QCOMPARE(form.ExportFor(), Importer::WooCommerce);
    }

    // A feed where "Bildspalte" still holds its start value, which names
    // the shop link: no role until "Clean Bildspalte" runs on it.
    void aFieldGivesARoleOnlyThroughItsCommand()
    {
        TestWindow w;
        TForm1& form = *w.form;
        // The feed is separated by commas, so the price with its decimal comma stands in quotes.
        // Eight columns, numbered from 0: "Bilder" is 4 and "Deeplink" is 5.
        LoadFeed(w, "Artikelnummer,Produktname,Kategorie,Preis,Bilder,Deeplink,"
                    "Beschreibung,Hersteller\r\n"
                    "A-1,Sneaker,Herren>Schuhe,\"19,90\",https://bilder.example/1.jpg,"
                    "https://shop.example/p/1,Bequem,Lederwerk\r\n");
        Type(form, "Edit7", u"1"_s);
        Type(form, "Edit4", u"2"_s);
        Click(form, "Button3");
        Type(form, "Edit10", u"3"_s);
        Click(form, "Button12");
        // Adds two columns at the end, which is why ten roles are expected for the eight columns
        // of the feed.
        Click(form, "Button2");
        ChooseImporter(form, u"WooCommerce-Importer"_s);
        w.answerRoles = [](const std::vector<Role>&) { return std::nullopt; };
        Trigger(form, "alleDaten1");
        // One entry per column in the order of the table. Column 4 has the images by its header
        // and column 5 is the external link, although the field "Bildspalte" already says 5.
        QCOMPARE(w.rolesShown,
                 (std::vector<Role>{Role::Sku, Role::Name, Role::Categories, Role::RegularPrice,
                                    Role::Images, Role::ExternalUrl, Role::Description,
                                    Role::Attribute, Role::Type, Role::ButtonText}));
        QVERIFY(w.lostShown.empty());

        // Now the command has run on column 5, and that outweighs the header: column 5 gets the
        // images, and column 4 is left without a role.
        Click(form, "Button10"); // "Clean" under "Bildspalte", which says 5
        Trigger(form, "alleDaten1");
        QCOMPARE(w.rolesShown,
                 (std::vector<Role>{Role::Sku, Role::Name, Role::Categories, Role::RegularPrice,
                                    Role::None, Role::Images, Role::Description, Role::Attribute,
                                    Role::Type, Role::ButtonText}));
        // Read as: column 4 would have been the images, but column 5 has that role. The user is
        // told of this because the export leaves the column's role out without an error.
        QCOMPARE(w.lostShown, (std::vector<LostRole>{{4, Role::Images, 5}}));
        QVERIFY2(w.boxes.errors.isEmpty(), qPrintable(w.boxes.errors.join(u'\n')));
    }

    // Done in the window with the real clock, a column deleted and a role
    // chosen in the dialog: the saved steps make the batch write the same
    // files, for both importers.
    void theNightlyRunWritesTheWindowsFiles()
    {
        TestWindow w;
        TForm1& form = *w.form;
        // The prices mix 1.299,90 with 49,95 so that the cleaning has something to do in the
        // window and again in the batch.
        LoadFeed(w,
                 "Artikelnummer;Produktname;Marke;Kategorie;Preis;Bilder;Beschreibung;Deeplink\r\n"
                 "A-1;Sneaker Classic Leder;Lederwerk;Herren>Schuhe>Sneaker;1.299,90;"
                 "https://bilder.example/1.jpg;Bequem;https://shop.example/p/1\r\n"
                 "A-2;Lederstiefel Winter warm;Bergfex;Herren>Schuhe>Stiefel;49,95;"
                 "https://bilder.example/2.jpg;Warm;https://shop.example/p/2\r\n"
                 "A-3;Sandale Sommer leicht;Lederwerk;Damen>Schuhe;19,90;"
                 "https://bilder.example/3.jpg;Leicht;https://shop.example/p/3\r\n");
        Click(form, "Button2");
        // The column numbers are those of the moment: before "Marke" is deleted, "Kategorie" is 3
        // and "Preis" is 4. Moved below the delete, the same numbers would point one column too
        // far right.
        Type(form, "Edit4", u"3"_s);
        Click(form, "Button3");
        Type(form, "Edit10", u"4"_s);
        Click(form, "Button12");
        form.StringGrid1View().MoveCurrent(2, 1); // "Marke"
        // MoveCurrent changes the state behind the table, not the widget. ShowGridState brings the
        // widget in line before the command that works on the marked column.
        form.findChild<GridView*>(u"StringGrid1"_s)->ShowGridState();
        Click(form, "Button8");
        Type(form, "Edit7", u"1"_s);
        Click(form, "Button7");
        ChooseImporter(form, u"WooCommerce-Importer"_s);
        w.answerRoles = [](std::vector<Role> roles) {
            // "Beschreibung" was column 6 of the feed and is 5 since column 2 was deleted. The
            // roles are taken by value, so the lambda can change its copy and hand it back.
            roles[5] = Role::ShortDescription; // "Beschreibung", after the delete
            return std::optional(roles);
        };
        Trigger(form, "alleDaten1");
        QVERIFY2(w.boxes.errors.isEmpty(), qPrintable(w.boxes.errors.join(u'\n')));
        const QString windowFolder = QDir(w.dir.path()).filePath(u"export"_s);
        // Ten columns: eight of the feed, two from Button2, one less for "Marke", one more from
        // Button7. The file starts with the UTF-8 byte order mark, and headers with a space in
        // them are quoted.
        QVERIFY(ReadAll(QDir(windowFolder).filePath(u"export.csv"_s))
                    .startsWith("\xEF\xBB\xBFSKU,Name,Categories,\"Regular price\",Images,"
                                "\"Short description\",\"External URL\",Type,\"Button text\","
                                "Tags\r\n"));

        // The next dialog shows the choice again.
        w.answerRoles = {};
        // WooCommerce comes first, while the role chosen above is the last thing the dialog was
        // told. The plugin's export follows in the same window without resetting anything.
        for (const Importer importer : {Importer::WooCommerce, Importer::Plugin}) {
            ChooseImporter(form, ImporterCaption(importer));
            Trigger(form, "alleDaten1");
            if (importer == Importer::WooCommerce) {
                // Compared for WooCommerce alone: `rolesShown` keeps its last value, so in the
                // plugin's round it would say nothing new.
                QCOMPARE(w.rolesShown[5], Role::ShortDescription);
            }
            w.stepsToSave = w.dir.filePath(u"nacht.schritte"_s);
            Trigger(form, "ArbeitsschritteSpeichern1");
            const QByteArray steps = ReadAll(w.stepsToSave);
            // Both lines must be in the steps for either importer, so switching to the plugin does
            // not lose the role chosen for WooCommerce.
            QVERIFY2(steps.contains("\n--zufall "), steps.constData());
            QVERIFY2(steps.contains("\n--rolle 5=Beschreibung \"Short description\"\n"),
                     steps.constData());

            // A new folder for each round, removed at its end. The batch thus starts without the
            // files and the export state of the round before.
            QTemporaryDir batchFolder;
            const BatchOutput batch = RunBatchHere(
                {u"--ausgabe"_s, batchFolder.path(), u"--schritte"_s, w.stepsToSave, w.chosen});
            QVERIFY2(batch.code == 0, qPrintable(batch.err));
            // The complete list of files, so anything written besides these two would fail. The
            // export state is there although "nur Änderungen" was not chosen.
            QCOMPARE(FilesIn(batchFolder.path()),
                     (QStringList{u"export.csv"_s, u"exportstand.tabulon"_s}));
            QCOMPARE(ReadAll(QDir(batchFolder.path()).filePath(u"export.csv"_s)),
                     ReadAll(QDir(windowFolder).filePath(u"export.csv"_s)));
        }
    }

    // A week's feed and the next one, for WooCommerce with "nur Änderungen":
    // the window and the nightly run of its saved steps write the same three
    // files, and the state advances only with an export that was written.
    void onlyTheChangesOfAWeekInTheWindowAndTheBatch()
    {
        TestWindow w;
        TForm1& form = *w.form;
        const QString week1 = w.dir.filePath(u"woche1.csv"_s);
        const QString week2 = w.dir.filePath(u"woche2.csv"_s);
        WriteFile(week1, WeekFeed(false));
        WriteFile(week2, WeekFeed(true));
        const QString windowFolder = QDir(w.dir.path()).filePath(u"export"_s);
        w.chosen = week1;
        Click(form, "Button1");
        ChooseImporter(form, u"WooCommerce-Importer"_s);
        // "nur Änderungen" is set before the first export. There is no state to compare with yet,
        // so that export writes the whole table and says so.
        form.findChild<QCheckBox*>(u"CheckBox2"_s)->setChecked(true);
        Trigger(form, "alleDaten1");
        QVERIFY2(w.boxes.errors.isEmpty(), qPrintable(w.boxes.errors.join(u'\n')));
        // value(0) gives an empty string when there was no notice. The check then fails in the
        // ordinary way, where at(0) would stop the program.
        QVERIFY(w.boxes.notices.value(0).startsWith(
            u"Alles exportiert statt nur der Änderungen: im Ordner gibt es noch keinen "
            "Exportstand.\n"_s));
        // Saved once, after week 1. The batch below runs both weeks, and the broken feed, with
        // this one file.
        w.stepsToSave = w.dir.filePath(u"woche.schritte"_s);
        Trigger(form, "ArbeitsschritteSpeichern1");
        const QByteArray steps = ReadAll(w.stepsToSave);
        QVERIFY2(steps.contains("\n--export-fuer woocommerce\n--nur-aenderungen\n"),
                 steps.constData());

        w.chosen = week2;
        Click(form, "Button1");
        // Emptied so that value(0) is the notice of the coming export and not the one of week 1.
        w.boxes.notices.clear();
        Trigger(form, "alleDaten1");
        QVERIFY2(w.boxes.errors.isEmpty(), qPrintable(w.boxes.errors.join(u'\n')));
        // 300 products of week 1 less 10 dropped and 5 with a new price leave 285. A-0300, which
        // moved to the top, is among the unchanged ones.
        QVERIFY2(w.boxes.notices.value(0).contains(
                     u": 20 neu, 5 geändert, 10 entfernt, 285 unverändert. In dieser Folge "
                     "importieren: export_geaendert.csv mit"_s),
                 qPrintable(w.boxes.notices.join(u'\n')));
        const QStringList files = {u"export_entfernt.csv"_s, u"export_geaendert.csv"_s,
                                   u"export_neu.csv"_s, u"exportstand.tabulon"_s};
        // The complete list again: an export.csv left over from week 1 beside the three files of
        // the changes would fail here.
        QCOMPARE(FilesIn(windowFolder), files);

        // What WooCommerce reads: the headers it maps, a draft per dropped
        // product, every other row published, written here by hand.
        const QByteArray header = "\xEF\xBB\xBFSKU,Name,\"Regular price\",Images,Published\r\n";
        // A dropped product needs no more than its number and -1 under "Published". The prefix
        // "A-00" fits because 10 to 19 all have two digits.
        QByteArray removed = "\xEF\xBB\xBFSKU,Published\r\n";
        for (int i = 10; i <= 19; ++i) {
            removed += "A-00" + QByteArray::number(i) + ",-1\r\n";
        }
        const QDir window(windowFolder);
        QCOMPARE(ReadAll(window.filePath(u"export_entfernt.csv"_s)), removed);
        const QByteArray changed = ReadAll(window.filePath(u"export_geaendert.csv"_s));
        // The first data row is A-0100: A-0300 stands at the top of the feed, but it is unchanged
        // and so not in this file.
        QVERIFY2(changed.startsWith(QByteArray(header + "A-0100,\"Produkt 0100\",13.50,"
                                                        "https://bilder.example/a0100.jpg,1\r\n")),
                 changed.constData());
        // Each row ends with a line break, so the breaks count the rows: 1 + 5 + 20 = 26. The new
        // products are in this file as well as in export_neu.csv.
        QCOMPARE(changed.count("\r\n"), 26); // the header, 5 changed, the 20 new
        QVERIFY(changed.contains("\r\nN-0020,\"Neu 0020\",9.90,"));
        const QByteArray added = ReadAll(window.filePath(u"export_neu.csv"_s));
        QVERIFY(added.startsWith(QByteArray(header + "N-0001,\"Neu 0001\",9.90,"
                                                     "https://bilder.example/n0001.jpg,1\r\n")));
        // The header and the 20 new products.
        QCOMPARE(added.count("\r\n"), 21);

        QTemporaryDir batchFolder;
        // Both weeks go into the same folder, in this order: the second run compares with the
        // state the first one left there. A folder for each would make the second run write
        // everything.
        for (const QString& week : {week1, week2}) {
            const BatchOutput batch = RunBatchHere(
                {u"--ausgabe"_s, batchFolder.path(), u"--schritte"_s, w.stepsToSave, week});
            QVERIFY2(batch.code == 0, qPrintable(batch.err));
        }
        QCOMPARE(FilesIn(batchFolder.path()), files);
        // The first three are the CSV files. The state is the fourth and is not compared byte by
        // byte.
        for (const QString& file : files.first(3)) {
            QVERIFY2(ReadAll(window.filePath(file)) ==
                         ReadAll(QDir(batchFolder.path()).filePath(file)),
                     qPrintable(file));
        }

        // A feed with an article number twice writes nothing, in the batch
        // and in the window: the next export still compares with week 2.
        const QString broken = w.dir.filePath(u"doppelt.csv"_s);
        // The extra row is data row 311, after the 310 of week 2. A-0001 stands first in row 2
        // because A-0300 was moved to row 1, which gives the two row numbers in the message below.
        WriteFile(broken, WeekFeed(true) + "A-0001;Doppelt;1.00;https://bilder.example/d.jpg\r\n");
        // Both states are read before the refused export, to be compared with what is in the
        // folders after it.
        const QByteArray state = ReadAll(window.filePath(u"exportstand.tabulon"_s));
        const QByteArray batchState =
            ReadAll(QDir(batchFolder.path()).filePath(u"exportstand.tabulon"_s));
        const BatchOutput refused = RunBatchHere(
            {u"--ausgabe"_s, batchFolder.path(), u"--schritte"_s, w.stepsToSave, broken});
        // A refused export must show in the exit code too, since a run at night has nobody to read
        // the message.
        QCOMPARE(refused.code, 1);
        // Checked first, as the window does.
        QVERIFY2(refused.err.contains(u"Zeile 311, Spalte 0 (Artikelnummer): Artikelnummer "
                                      "\"A-0001\" steht schon in Zeile 2"_s),
                 qPrintable(refused.err));
        QCOMPARE(ReadAll(QDir(batchFolder.path()).filePath(u"exportstand.tabulon"_s)), batchState);
        w.chosen = broken;
        Click(form, "Button1");
        w.boxes.questions.clear();
        Trigger(form, "alleDaten1"); // the check before it finds the number twice
        QVERIFY(w.boxes.questions.value(0).startsWith(u"\"Prüfen\" hat 1 Fehler gefunden"_s));
        QCOMPARE(ReadAll(window.filePath(u"exportstand.tabulon"_s)), state);
        // The files of week 2 are still there: the check stops the export before anything in the
        // folder is replaced or removed.
        QCOMPARE(FilesIn(windowFolder), files);

        // The proof that the state did not advance: week 2 again finds no changes. 310 unchanged
        // are the 290 kept from week 1 and the 20 new ones.
        w.chosen = week2;
        Click(form, "Button1");
        w.boxes.notices.clear();
        Trigger(form, "alleDaten1");
        QVERIFY2(w.boxes.notices.value(0).contains(u": keine Änderungen, 310 unverändert"_s),
                 qPrintable(w.boxes.notices.join(u'\n')));

        // A feed with its header alone would make the whole shop drafts: the
        // window asks, and "Abbrechen" writes nothing.
        const QString empty = w.dir.filePath(u"leer.csv"_s);
        WriteFile(empty, "Artikelnummer;Produktname;Preis;Bild\r\n");
        w.chosen = empty;
        Click(form, "Button1");
        // Read again because the export just before may have written the state anew, even though
        // it found no changes.
        const QByteArray week2State = ReadAll(window.filePath(u"exportstand.tabulon"_s));
        w.boxes.questions.clear();
        w.boxes.notices.clear();
        Trigger(form, "alleDaten1");
        // `answerYes` is still false, so the question counts as cancelled. Without a notice and
        // with the same state, nothing was exported.
        QCOMPARE(w.boxes.questions,
                 QStringList{u"310 von 310 Produkten würden entfernt (die Tabelle hat keine "
                             "Datenzeile: eine abgebrochene Übertragung oder eine gekürzte "
                             "Datei?).\nEs wurde noch nichts exportiert."_s});
        QVERIFY(w.boxes.notices.isEmpty());
        QCOMPARE(ReadAll(window.filePath(u"exportstand.tabulon"_s)), week2State);
        // "Trotzdem exportieren": every product a draft.
        w.boxes.answerYes = true;
        Trigger(form, "alleDaten1");
        QVERIFY2(w.boxes.errors.isEmpty(), qPrintable(w.boxes.errors.join(u'\n')));
        QVERIFY2(w.boxes.notices.value(0).contains(u"0 neu"_s) &&
                     w.boxes.notices.value(0).contains(u"310 entfernt"_s),
                 qPrintable(w.boxes.notices.join(u'\n')));
        QCOMPARE(ReadAll(window.filePath(u"export_entfernt.csv"_s)).count(",-1\r\n"), 310);
    }

    void warningsAloneAreToldAfterTheExport()
    {
        TestWindow w;
        TForm1& form = *w.form;
        // The name begins with an equals sign, which gives a warning and not an error. One such
        // cell is enough to tell the two ways apart: errors ask before the export, warnings are
        // told after it.
        LoadFeed(w, "Artikelnummer;Produktname;Preis\r\nA-1;=Stiefel;19.90\r\n");
        ChooseImporter(form, u"WooCommerce-Importer"_s);
        Trigger(form, "alleDaten1");
        QVERIFY(w.boxes.questions.isEmpty());
        QCOMPARE(w.boxes.notices.last(), u"\"Prüfen\" hat 1 Warnung gefunden; der Export ist "
                                         "geschrieben. \"Prüfen\" listet sie."_s);
        // The warning changes nothing in the data: the name is written as it stands in the table.
        QCOMPARE(ReadAll(QDir(w.dir.path()).filePath(u"export/export.csv"_s)),
                 QByteArray("\xEF\xBB\xBFSKU,Name,\"Regular price\"\r\nA-1,=Stiefel,19.90\r\n"));
    }

    // "Varianten" from the panel: the sizes of a shoe become its variations,
    // one step; exported for WooCommerce, and the saved steps make the batch
    // write the same file.
    void theSizesOfAShoeBecomeItsVariationsInTheWindowAndTheBatch()
    {
        TestWindow w;
        TForm1& form = *w.form;
        // The two shoes share the group S and differ in size and price. The bag has no group and
        // no size, and must come through as a product without variations.
        LoadFeed(w, "Artikelnummer;Produktname;Preis;Größe;item_group_id\r\n"
                    "S-40;Schuh 40;59.90;40;S\r\n"
                    "S-41;Schuh 41;54.90;41;S\r\n"
                    "T-1;Tasche;20.00;;\r\n");
        auto* form1 = form.findChild<QComboBox*>(u"Button19Form"_s);
        QVERIFY(form1 != nullptr);
        QCOMPARE(form1->currentText(), u"als Varianten"_s);
        // An empty field is valid here: the column of the groups is then found by its header
        // item_group_id.
        QCOMPARE(form.findChild<QLineEdit*>(u"Edit17"_s)->text(), QString()); // by its header
        Click(form, "Button19");
        QVERIFY2(w.boxes.errors.isEmpty(), qPrintable(w.boxes.errors.join(u'\n')));
        QCOMPARE(form.statusBar()->currentMessage(),
                 u"Varianten: 1 Produkt mit 2 Varianten, 1 Produkt ohne Varianten"_s);
        // The header, a new row for the shoe itself, its two sizes and the bag: one row more than
        // were loaded.
        QCOMPARE(form.StringGrid1().RowCount(), 5);
        // The new row takes the group as its number, and its name is what "Schuh 40" and "Schuh
        // 41" have in common. The price stays empty because the two sizes have different ones, and
        // the sizes are joined with |.
        QCOMPARE(RowTexts(form.StringGrid1(), 1),
                 (QStringList{u"S"_s, u"Schuh"_s, {}, u"40|41"_s, u"S"_s, u"variable"_s, {}}));
        QCOMPARE(RowTexts(form.StringGrid1(), 0).mid(5), (QStringList{u"Type"_s, u"Parent"_s}));
        QCOMPARE(Shown(Item(form, "Rueckgaengig1")->text()), u"Rückgängig: Varianten"_s);

        ChooseImporter(form, u"WooCommerce-Importer"_s);
        Trigger(form, "alleDaten1");
        // The group column has no role of its own: "Parent" carries the relation in the export.
        QCOMPARE(w.rolesShown,
                 (std::vector<Role>{Role::Sku, Role::Name, Role::RegularPrice, Role::Attribute,
                                    Role::None, Role::Type, Role::Parent}));
        const QString windowFolder = QDir(w.dir.path()).filePath(u"export"_s);
        const QByteArray exported = ReadAll(QDir(windowFolder).filePath(u"export.csv"_s));
        // The 40|41 of the table is written as "40, 41", in quotes because of the comma. The
        // attribute's name follows at the end of the row, and its last value 40 is the first of
        // the sizes.
        QVERIFY2(exported.contains("\r\nS,Schuh,,\"40, 41\",S,variable,,Größe,1,1,40\r\n"),
                 exported.constData());
        w.stepsToSave = w.dir.filePath(u"varianten.schritte"_s);
        Trigger(form, "ArbeitsschritteSpeichern1");
        QVERIFY(ReadAll(w.stepsToSave).contains("\n--varianten als-varianten\n"));
        QTemporaryDir batchFolder;
        const BatchOutput batch = RunBatchHere(
            {u"--ausgabe"_s, batchFolder.path(), u"--schritte"_s, w.stepsToSave, w.chosen});
        QVERIFY2(batch.code == 0, qPrintable(batch.err));
        QCOMPARE(ReadAll(QDir(batchFolder.path()).filePath(u"export.csv"_s)), exported);

        // A single undo brings back the three products and the header, so the new row, the two
        // columns and the types were one step.
        Trigger(form, "Rueckgaengig1");
        QCOMPARE(form.StringGrid1().RowCount(), 4);
    }

    // The attribute names typed into the roles dialog are those of the export
    // that follows it and of the saved steps; with "nur Änderungen" the
    // products whose attribute got its name are changed rows. WooCommerce
    // takes a global attribute's name from "Attribute N name".
    void theRolesDialogsAttributeNamesAreTheExports()
    {
        TestWindow w;
        TForm1& form = *w.form;
        // The headers color and size are recognised as attributes and would appear in the shop
        // under these names, which is what the dialog lets the user change.
        LoadFeed(w, "Artikelnummer;Produktname;Preis;color;size\r\n"
                    "A-1;Hemd;19.90;Rot;M\r\n"
                    "A-2;Hose;29.90;Blau;L\r\n");
        ChooseImporter(form, u"WooCommerce-Importer"_s);
        form.findChild<QCheckBox*>(u"CheckBox2"_s)->setChecked(true);
        Trigger(form, "alleDaten1");
        QVERIFY2(w.boxes.errors.isEmpty(), qPrintable(w.boxes.errors.join(u'\n')));
        const QDir folder(QDir(w.dir.path()).filePath(u"export"_s));
        // No state exists yet, so this export is complete and export.csv is written. The names are
        // those of the headers, and the 1 at the end of the row is "Published".
        QVERIFY(
            ReadAll(folder.filePath(u"export.csv"_s)).contains(",Rot,M,color,1,1,size,1,1,1\r\n"));

        w.answerRoles = [](const std::vector<Role>& roles) { return std::optional(roles); };
        // Column number and new name, as if typed into the dialog. The roles themselves are handed
        // back unchanged, so the names are the one thing that differs from the first export.
        w.renameAttributes = {{3, u"Farbe"_s}, {4, u"Größe"_s}};
        w.boxes.notices.clear();
        Trigger(form, "alleDaten1");
        QVERIFY2(w.boxes.errors.isEmpty(), qPrintable(w.boxes.errors.join(u'\n')));
        // No cell of the table has changed. Both products count as changed because the comparison
        // covers the row as exported, attribute names included.
        QVERIFY2(w.boxes.notices.value(0).contains(u"2 geändert"_s),
                 qPrintable(w.boxes.notices.join(u'\n')));
        const QByteArray changed = ReadAll(folder.filePath(u"export_geaendert.csv"_s));
        QVERIFY2(changed.contains(",Rot,M,Farbe,1,1,Größe,1,1,1\r\n") &&
                     changed.contains(",Blau,L,Farbe,1,1,Größe,1,1,1\r\n") &&
                     !changed.contains("color"),
                 changed.constData());

        w.stepsToSave = w.dir.filePath(u"namen.schritte"_s);
        Trigger(form, "ArbeitsschritteSpeichern1");
        const QByteArray steps = ReadAll(w.stepsToSave);
        // The line keeps the column's number and header, then the role, and after the colon the
        // name typed in the dialog.
        QVERIFY2(steps.contains("--rolle 3=color Attribut:Farbe\n") &&
                     steps.contains("--rolle 4=size Attribut:Größe\n"),
                 steps.constData());
    }

    // "Spalte verwenden als" makes the marked column an attribute: one step,
    // shown in the roles dialog, saved with the steps.
    void aColumnPointedAtBecomesAnAttribute()
    {
        TestWindow w;
        TForm1& form = *w.form;
        LoadFeed(w, "Artikelnummer;Produktname;Stoff;Preis\r\nA-1;Hemd;Leinen;19.90\r\n");
        // The command works on the marked column, so the state is moved to "Stoff" and then shown
        // in the widget before it is triggered.
        form.StringGrid1View().MoveCurrent(2, 1);
        form.findChild<GridView*>(u"StringGrid1"_s)->ShowGridState();
        Trigger(form, "AlsAttribut1");
        QVERIFY2(w.boxes.errors.isEmpty(), qPrintable(w.boxes.errors.join(u'\n')));
        QCOMPARE(form.statusBar()->currentMessage(),
                 u"Spalte 2 ist im Export für WooCommerce das Attribut \"Stoff\""_s);
        // Giving a role changes no cell, yet it can be undone like a change to the table.
        QCOMPARE(Shown(Item(form, "Rueckgaengig1")->text()), u"Rückgängig: Rolle für den Export"_s);
        ChooseImporter(form, u"WooCommerce-Importer"_s);
        Trigger(form, "alleDaten1");
        // "Stoff" is an attribute because it was pointed at, the other three have their roles by
        // their headers.
        QCOMPARE(w.rolesShown,
                 (std::vector<Role>{Role::Sku, Role::Name, Role::Attribute, Role::RegularPrice}));
        w.stepsToSave = w.dir.filePath(u"stoff.schritte"_s);
        Trigger(form, "ArbeitsschritteSpeichern1");
        // No colon and name after "Attribut" here: the attribute keeps the name of its header. A
        // name typed in the dialog would be added, as in Attribut:Farbe.
        QVERIFY(ReadAll(w.stepsToSave).contains("--rolle 2=Stoff Attribut\n"));
    }

    void theRolesDialogGivesARoleToOneColumn()
    {
        // The columns of the list from 1 on, in the order the dialog lays them out. They must be
        // kept in step with it: kFirstValue is 5.
        enum { kRole = 1, kName, kHeader, kNote, kFirstValue };
        Grid table(3, 2);
        table.SetCells(0, 0, u"Produktname (0)"_s);
        table.SetCells(1, 0, u"Titel (1)"_s);
        table.SetCells(2, 0, u"Kategorie (2)"_s);
        table.SetCells(2, 1, u"Herren|Schuhe, Stiefel"_s);
        // One role per column, then the roles lost: column 1 would have been "Name" too, but
        // column 0 has it. The dialog turns this into the note checked below.
        RolesDialog dialog(table,
                           {{Role::Name, Role::None, Role::Categories}, {{1, Role::Name, 0}}});
        auto* list = dialog.findChild<QTableWidget*>(u"Rollen"_s);
        QVERIFY(list != nullptr);
        QCOMPARE(list->item(2, kHeader)->text(), u"Categories"_s);
        // The value is shown as the export writes it, not as the table holds it: the | between two
        // levels becomes " > ", and a comma inside a name gets a backslash, since a bare one would
        // begin another category.
        QCOMPARE(list->item(2, kFirstValue)->text(), u"Herren > Schuhe\\, Stiefel"_s);
        QCOMPARE(list->item(1, kNote)->text(), u"\"Name\" hat Spalte 0 (Produktname (0))"_s);

        // Choosing "Name" for the second column takes it from the first.
        auto* choice = qobject_cast<QComboBox*>(list->cellWidget(1, 1));
        QVERIFY(choice != nullptr);
        // The entry is looked up by the role stored with it, so the order of the entries and their
        // wording do not matter here.
        choice->setCurrentIndex(choice->findData(static_cast<int>(Role::Name)));
        // Changing the index by code does not emit activated(), which Qt sends for a choice by the
        // user. It is emitted by hand so that the dialog reacts.
        Q_EMIT choice->activated(choice->currentIndex());
        QCOMPARE(dialog.Roles(), (std::vector<Role>{Role::None, Role::Name, Role::Categories}));
        // Without a role there is no header for WooCommerce, and the table's own header is shown
        // instead.
        QCOMPARE(list->item(0, kHeader)->text(), u"Produktname (0)"_s);
        QCOMPARE(list->item(1, kNote)->text(), QString());
        QCOMPARE(list->item(1, kHeader)->text(), u"Name"_s);
        // The list of the first column has to follow as well. If it still said "Name", the dialog
        // would show something other than Roles() returns.
        QCOMPARE(qobject_cast<QComboBox*>(list->cellWidget(0, 1))->currentData().toInt(),
                 static_cast<int>(Role::None));

        // Attributes are many: each keeps its own name, which can be changed.
        const auto choose = [&](int column, Role role) {
            // Fetched from the list at each call instead of being kept, so the helper works with
            // the widget that is in the cell now.
            auto* roleList = qobject_cast<QComboBox*>(list->cellWidget(column, kRole));
            roleList->setCurrentIndex(roleList->findData(static_cast<int>(role)));
            Q_EMIT roleList->activated(roleList->currentIndex());
        };
        choose(0, Role::Attribute);
        choose(1, Role::Attribute);
        QCOMPARE(dialog.Roles(),
                 (std::vector<Role>{Role::Attribute, Role::Attribute, Role::Categories}));
        // Attributes are numbered by their order among the columns, and unlike "Name" the second
        // does not take the role from the first.
        QCOMPARE(list->item(0, kHeader)->text(), u"Attribute 1 value(s)"_s);
        QCOMPARE(list->item(1, kHeader)->text(), u"Attribute 2 value(s)"_s);
        auto* name = qobject_cast<QLineEdit*>(list->cellWidget(1, kName));
        QVERIFY(name != nullptr && name->isEnabled());
        // The name offered is the header without the column number: "Titel (1)" becomes "Titel".
        QCOMPARE(name->text(), u"Titel"_s);
        name->clear();
        QTest::keyClicks(name, u"Farbe"_s);
        // One entry per column, so that the index is the column's number. A column that is no
        // attribute has an empty one.
        QCOMPARE(dialog.Chosen().attributes,
                 (std::vector<QString>{u"Produktname"_s, u"Farbe"_s, QString()}));
        QVERIFY(!qobject_cast<QLineEdit*>(list->cellWidget(2, kName))->isEnabled());
    }

    // The dialog opens as big as its list, up to the screen: every heading
    // and every row in view where the screen has room, else all the room.
    void theRolesDialogIsSizedToItsList()
    {
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        const auto check = [&room](RolesDialog& dialog) {
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            // Holds for any list, on any screen; what follows depends on whether the list fits.
            QVERIFY(dialog.width() <= room.width() && dialog.height() <= room.height());
            auto* list = dialog.findChild<QTableWidget*>(u"Rollen"_s);
            QHeaderView* across = list->horizontalHeader();
            const int last = list->columnCount() - 1;
            const int bottom = list->rowCount() - 1;
            // The list's room is the screen less what is around it.
            const int roomAround = 200;
            // The 200 pixels allow for the frame, the margins and the buttons around the list. If
            // the headings fit, the right edge of the last one must be inside the view; if not,
            // the dialog must use nearly the full width.
            if (across->length() + roomAround <= room.width()) {
                QVERIFY(across->sectionViewportPosition(last) + across->sectionSize(last) <=
                        list->viewport()->width());
            } else {
                QVERIFY(dialog.width() >= room.width() - roomAround);
            }
            // The last row ends below the view, so rows are hidden. That is accepted only when the
            // dialog is already about as high as the screen allows.
            if (list->rowViewportPosition(bottom) + list->rowHeight(bottom) >
                list->viewport()->height()) {
                QVERIFY(dialog.height() >= room.height() - roomAround);
            }
        };
        Grid small(3, 2);
        small.SetCells(0, 0, u"Artikelnummer (0)"_s);
        small.SetCells(1, 0, u"Produktname (1)"_s);
        small.SetCells(2, 0, u"Beschreibung (2)"_s);
        small.SetCells(2, 1, QString(400, u'x')); // cut in the list, whole in its tooltip
        RolesDialog three(small, {{Role::Sku, Role::Name, Role::Description}, {}});
        check(three);
        auto* list = three.findChild<QTableWidget*>(u"Rollen"_s);
        // Column 5 holds the first value. Sized to its content it would be at least as wide as 400
        // letters x, and would push the dialog to the edge of the screen.
        QVERIFY(list->columnWidth(5) < 400 * list->fontMetrics().horizontalAdvance(u'x'));
        QCOMPARE(list->item(2, 5)->toolTip(), QString(400, u'x'));
        // 36 columns: as many rows as the screen holds.
        Grid wide(36, 2);
        for (int c = 0; c < 36; ++c) {
            // arg() replaces both %1 with the same number, so column 7 gets "Spalte 7 (7)".
            wide.SetCells(c, 0, u"Spalte %1 (%1)"_s.arg(c));
            wide.SetCells(c, 1, u"Wert %1"_s.arg(c));
        }
        RolesDialog many(wide, {std::vector<Role>(36, Role::None), {}});
        check(many);
    }

    void checkListsTheFindingsAndLeadsToTheCell()
    {
        TestWindow w;
        TForm1& form = *w.form;
        // One fault on purpose: the price of the second product has a thousands point and a
        // decimal comma, while the first has 19.90. The rest must pass, as exactly one finding is
        // expected.
        LoadFeed(w, "Nr;Produktname;Kategorie;Preis;Bilder\r\n"
                    "1;Tisch;Möbel>Tische;19.90;https://bilder.example/1.jpg\r\n"
                    "2;Stuhl;Möbel>Stühle;1.299,90;https://bilder.example/2.jpg\r\n");
        // The check needs to know which column is which. Counted from 0: the name is 1, the
        // category 2, the images 4 and the price 3.
        Type(form, "Edit7", u"1"_s);
        Type(form, "Edit4", u"2"_s);
        Type(form, "Edit9", u"4"_s);
        Type(form, "Edit10", u"3"_s);
        Click(form, "Button16"); // Prüfen
        QVERIFY2(w.boxes.errors.isEmpty(), qPrintable(w.boxes.errors.join(u'\n')));
        FindingsDialog* findings = form.Findings();
        QVERIFY(findings != nullptr);
        QVERIFY(findings->isVisible());
        QTreeWidget* list = findings->List();
        QCOMPARE(list->topLevelItemCount(), 1);
        QTreeWidgetItem* item = list->topLevelItem(0);
        QCOMPARE(item->text(0), u"Fehler"_s);
        QCOMPARE(item->text(1), u"2"_s);
        QCOMPARE(item->text(2), u"Spalte 3 (Preis)"_s);

        // The current cell is still in row 1 and the finding is in row 2, so the double click has
        // to move it.
        QCOMPARE(form.StringGrid1View().Row(), 1);
        // The rectangle is in the coordinates of the viewport, so the clicks must go to
        // list->viewport() and not to the list.
        const QRect rect = list->visualItemRect(item);
        // A double click as the system delivers it: a click, then the second
        // press as a double click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(form.StringGrid1View().Col(), 3);
        QCOMPARE(form.StringGrid1View().Row(), 2);

        // Cleaned, the table passes; the list of the last check goes.
        Click(form, "Button12");
        Click(form, "Button16");
        // The dialog may be deleted a little later than the click returns, hence the waiting.
        // `findings`, `list` and `item` point into it and must not be used from here on.
        QTRY_VERIFY(form.Findings() == nullptr);
        QCOMPARE(w.boxes.notices.last(),
                 u"Prüfen: nichts gefunden (Original-Daten für Import-Plugin (Listen mit |))."_s);
    }
};

QTEST_MAIN(ImporterWindowTest)
#include "importer_window_test.moc"
