// Exports of "nur Änderungen" against the state of the last export. The
// expected files are written by hand from the importers' rules:
// WooCommerce's importer maps the headers "SKU", "Name", "Regular price",
// "Published" (feeds.md); without "Update existing products" it skips a row
// whose SKU the shop has, with it a row whose SKU it has not; "Published"
// -1 makes a product a draft and changes nothing else of it.

#include "files.h"
#include "held_open.h"
#include "qt_print.h"
#include "session/export_run.h"
#include "table_builder.h"

#include "model/error.h"
#include "model/grid.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

const QByteArray kBom = "\xEF\xBB\xBF";
const QByteArray kWooHeader = kBom + "SKU,Name,\"Regular price\"\r\n";
// With "nur Änderungen" every row carries "Published" 1: a product that was
// a draft is published again.
const QByteArray kWooChangesHeader = kBom + "SKU,Name,\"Regular price\",Published\r\n";
const QByteArray kWooRemovedHeader = kBom + "SKU,Published\r\n";

const std::vector<QStringList> kWeek1 = {{u"Artikelnummer"_s, u"Produktname"_s, u"Preis"_s},
                                         {u"A-1"_s, u"Tisch"_s, u"199.00"_s},
                                         {u"A-2"_s, u"Stuhl"_s, u"89.00"_s},
                                         {u"A-3"_s, u"Lampe"_s, u"19.90"_s}};

const QDateTime kLastExport(QDate(2026, 12, 9), QTime(3, 0));
const QDateTime kThisExport(QDate(2026, 12, 16), QTime(3, 0));

ExportSettings Settings(Importer importer, bool onlyChanges)
{
    ExportSettings settings;
    settings.importer = importer;
    settings.onlyChanges = onlyChanges;
    settings.roles = {Role::Sku, Role::Name, Role::RegularPrice};
    // These small tables lose a third of their products in a week; the
    // limit has its own test.
    settings.removeLimit = 100;
    return settings;
}

ExportOutcome Export(const std::vector<QStringList>& rows, const ExportSettings& settings,
                     const QString& folder, const QDateTime& now = kThisExport)
{
    std::optional<ExportOutcome> outcome = RunExport(MakeTable(rows), settings, folder, {}, now);
    if (!outcome) {
        throw std::runtime_error("export cancelled");
    }
    // As a run that ends well.
    EndExport(*outcome);
    return *outcome;
}

// Every file of `folder` but the state, by name, with its bytes.
std::map<QString, QByteArray> ExportFiles(const QString& folder)
{
    std::map<QString, QByteArray> files;
    for (const QString& name : FilesIn(folder)) {
        if (name != u"exportstand.tabulon"_s) {
            files[name] = ReadAll(QDir(folder).filePath(name));
        }
    }
    return files;
}

class ChangeExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.filePath(u"export"_s);
    }

    [[nodiscard]] QString State() const
    {
        return QDir(m_folder).filePath(u"exportstand.tabulon"_s);
    }

    QTemporaryDir m_dir;
    QString m_folder;
};

TEST_F(ChangeExport, ForWooCommerceThreeFilesEachImportableAlone)
{
    struct Case {
        const char* what;
        std::vector<QStringList> week2;
        QByteArray added;   // the data lines of export_neu.csv
        QByteArray changed; // of export_geaendert.csv, the new rows first where there are
                            // both (it takes them too)
        QByteArray removed; // of export_entfernt.csv
        ChangeCounts counts;
    };
    const Case cases[] = {
        {"nothing changed", kWeek1, "", "", "", {0, 0, 0, 3}},
        {"a changed price",
         {kWeek1[0], kWeek1[1], {u"A-2"_s, u"Stuhl"_s, u"79.00"_s}, kWeek1[3]},
         "",
         "A-2,Stuhl,79.00,1\r\n",
         "",
         {0, 1, 0, 2}},
        {"a new and a removed key",
         {kWeek1[0], kWeek1[1], kWeek1[2], {u"A-4"_s, u"Regal mit Tür"_s, u"59.00"_s}},
         "A-4,\"Regal mit T\xC3\xBCr\",59.00,1\r\n",
         "A-4,\"Regal mit T\xC3\xBCr\",59.00,1\r\n",
         "A-3,-1\r\n",
         {1, 0, 1, 2}},
        {"rows reordered", {kWeek1[0], kWeek1[3], kWeek1[1], kWeek1[2]}, "", "", "", {0, 0, 0, 3}},
        {"a key changed",
         {kWeek1[0], kWeek1[1], {u"A-20"_s, u"Stuhl"_s, u"89.00"_s}, kWeek1[3]},
         "A-20,Stuhl,89.00,1\r\n",
         "A-20,Stuhl,89.00,1\r\n",
         "A-2,-1\r\n",
         {1, 0, 1, 2}},
        // the article number as the shop compares it: without the spaces around
        {"spaces around a key",
         {kWeek1[0], {u" A-1 "_s, u"Tisch"_s, u"199.00"_s}, kWeek1[2], kWeek1[3]},
         "",
         "\" A-1 \",Tisch,199.00,1\r\n",
         "",
         {0, 1, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString folder = dir.path();
        (void)Export(kWeek1, Settings(Importer::WooCommerce, false), folder, kLastExport);
        const ExportOutcome outcome =
            Export(c.week2, Settings(Importer::WooCommerce, true), folder);
        ASSERT_TRUE(outcome.changes);
        EXPECT_EQ(outcome.changes->added, c.counts.added);
        EXPECT_EQ(outcome.changes->changed, c.counts.changed);
        EXPECT_EQ(outcome.changes->removed, c.counts.removed);
        EXPECT_EQ(outcome.changes->unchanged, c.counts.unchanged);
        // export.csv of the whole export before went into "frueher": the
        // folder holds exactly this export's files.
        const std::map<QString, QByteArray> expected = {
            {u"export_entfernt.csv"_s, kWooRemovedHeader + c.removed},
            {u"export_geaendert.csv"_s, kWooChangesHeader + c.changed},
            {u"export_neu.csv"_s, kWooChangesHeader + c.added},
        };
        EXPECT_EQ(ExportFiles(folder), expected);
        EXPECT_EQ(FilesIn(QDir(folder).filePath(u"frueher/2026-12-09_03-00-00"_s)),
                  QStringList{u"export.csv"_s});
    }
}

TEST_F(ChangeExport, TheNoticeSaysWhatWasWrittenAndHowToImportIt)
{
    (void)Export(kWeek1, Settings(Importer::WooCommerce, false), m_folder, kLastExport);
    const ExportSettings settings = Settings(Importer::WooCommerce, true);
    const ExportOutcome outcome = Export(
        {kWeek1[0], kWeek1[1], {u"A-2"_s, u"Stuhl"_s, u"79.00"_s}, {u"A-4"_s, u"Regal"_s, u"5"_s}},
        settings, m_folder);
    const QString where =
        u"Dateien unter :%1  gespeichert ...\nDie Dateien des Exports davor liegen unter %2 "
        "(falls ihr Import nicht gelaufen ist: erst sie importieren).\nExportstand für \"nur "
        "Änderungen\": %3"_s.arg(
            QDir::toNativeSeparators(m_folder),
            QDir::toNativeSeparators(QDir(m_folder).filePath(u"frueher/2026-12-09_03-00-00"_s)),
            QDir::toNativeSeparators(State()));
    EXPECT_EQ(ExportNotices(settings, outcome),
              QStringList{u"Nur Änderungen seit dem Export vom 2026-12-09 03:00: 1 neu, 1 "
                          "geändert, 1 entfernt, 1 unverändert. In dieser Folge importieren: "
                          "export_geaendert.csv mit \"Vorhandene Produkte aktualisieren\" (die "
                          "geänderten und die neuen Produkte; neue, die der Shop noch nicht hat, "
                          "überspringt er dabei), dann export_neu.csv ohne, dann "
                          "export_entfernt.csv mit.\n"_s +
                          where});

    // Nothing changed since: the files hold their header alone.
    const ExportOutcome again = Export(
        {kWeek1[0], kWeek1[1], {u"A-2"_s, u"Stuhl"_s, u"79.00"_s}, {u"A-4"_s, u"Regal"_s, u"5"_s}},
        settings, m_folder, kThisExport.addDays(1));
    // The files of the export before went into "frueher", in case their
    // import failed.
    const QString kept = QDir(m_folder).filePath(u"frueher/2026-12-16_03-00-00"_s);
    EXPECT_EQ(ExportNotices(settings, again),
              QStringList{u"Nur Änderungen seit dem Export vom 2026-12-16 03:00: keine "
                          "Änderungen, 3 unverändert; die Dateien enthalten nur die "
                          "Überschriften.\nDateien unter :%1  gespeichert ...\nDie Dateien des "
                          "Exports davor liegen unter %2 (falls ihr Import nicht gelaufen ist: "
                          "erst sie importieren).\nExportstand für \"nur Änderungen\": %3"_s.arg(
                              QDir::toNativeSeparators(m_folder), QDir::toNativeSeparators(kept),
                              QDir::toNativeSeparators(State()))});
    EXPECT_EQ(FilesIn(kept), (QStringList{u"export_entfernt.csv"_s, u"export_geaendert.csv"_s,
                                          u"export_neu.csv"_s}));
}

TEST_F(ChangeExport, ForThePluginNewAndChangedInOneFileAndTheKeysThatAreGone)
{
    const std::vector<QStringList> week1 = {{u"Artikelnummer (0)"_s, u"Name (1)"_s, u"Preis (2)"_s},
                                            {u"A-1"_s, u"Tisch"_s, u"199.00"_s},
                                            {u"A-2"_s, u"Stuhl"_s, u"89.00"_s},
                                            {u"A-3"_s, u"Lampe"_s, u"19.90"_s}};
    (void)Export(week1, Settings(Importer::Plugin, false), m_folder, kLastExport);
    const ExportSettings settings = Settings(Importer::Plugin, true);
    const ExportOutcome outcome = Export(
        {week1[0], week1[1], {u"A-2"_s, u"Stuhl"_s, u"79.00"_s}, {u"A-4"_s, u"Regal"_s, u"5"_s}},
        settings, m_folder);
    const std::map<QString, QByteArray> expected = {
        {u"export.csv"_s, kBom + "\"Artikelnummer (0)\",\"Name (1)\",\"Preis "
                                 "(2)\"\r\nA-2,Stuhl,79.00\r\nA-4,Regal,5\r\n"},
        {u"export_entfernt.csv"_s, kBom + "\"Artikelnummer (0)\"\r\nA-3\r\n"},
    };
    EXPECT_EQ(ExportFiles(m_folder), expected);
    EXPECT_EQ(ExportNotices(settings, outcome).front().section(u'\n', 0, 0),
              u"Nur Änderungen seit dem Export vom 2026-12-09 03:00: 1 neu und 1 geändert "
              "(export.csv), 1 entfernt (export_entfernt.csv), 1 unverändert."_s);

    // A whole export again: the files of changes go, a new state is written.
    const ExportOutcome whole = Export(week1, Settings(Importer::Plugin, false), m_folder);
    EXPECT_FALSE(whole.changes);
    EXPECT_EQ(FilesIn(m_folder), (QStringList{u"export.csv"_s, u"exportstand.tabulon"_s}));
    const ExportOutcome none = Export(week1, settings, m_folder);
    ASSERT_TRUE(none.changes);
    EXPECT_EQ(none.changes->unchanged, 3);
}

// Without a state that fits, everything is written, the notice says why, and
// a state is written for the next time.
TEST_F(ChangeExport, WithoutAFittingStateEverythingIsWritten)
{
    const auto plugin = [] { return Settings(Importer::Plugin, false); };
    struct Case {
        const char* what;
        std::function<void(const QString& folder, const QString& state)> before;
        QString why;
        // The last state is still read for its keys: the products gone since
        // are removed (none here).
        bool removedSince = false;
    };
    const Case cases[] = {
        {"no state", [](const QString&, const QString&) {},
         u"im Ordner gibt es noch keinen Exportstand"_s},
        {"a state of the other importer",
         [&](const QString& folder, const QString&) {
             (void)Export(kWeek1, plugin(), folder, kLastExport);
         },
         u"der letzte Export war für Import-Plugin (Listen mit |)"_s, true},
        // changes of all data against the filtered data would remove every
        // product the filter left out
        {"a state of the filtered data",
         [](const QString& folder, const QString&) {
             ExportSettings filtered = Settings(Importer::WooCommerce, false);
             filtered.filtered = true;
             (void)Export(kWeek1, filtered, folder, kLastExport);
         },
         u"der letzte Export war von den gefilterten Daten"_s, true},
        // the header as written: the price was "Sale price" then
        {"a state of another key column",
         [](const QString& folder, const QString&) {
             ExportSettings byName = Settings(Importer::WooCommerce, false);
             byName.roles = {Role::None, Role::Sku, Role::RegularPrice};
             (void)Export(kWeek1, byName, folder, kLastExport);
         },
         u"der letzte Export hatte eine andere Schlüsselspalte (Produktname)"_s},
        {"a damaged state",
         [](const QString& folder, const QString& state) {
             (void)Export(kWeek1, Settings(Importer::WooCommerce, false), folder, kLastExport);
             QByteArray bytes = ReadAll(state);
             bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x20);
             WriteFile(state, bytes);
         },
         u"der Exportstand %1 ist beschädigt"_s},
        {"a state cut short",
         [](const QString& folder, const QString& state) {
             (void)Export(kWeek1, Settings(Importer::WooCommerce, false), folder, kLastExport);
             WriteFile(state, ReadAll(state).chopped(9));
         },
         u"der Exportstand %1 ist beschädigt"_s},
        {"a foreign file",
         [](const QString&, const QString& state) {
             WriteFile(state, "SKU,Published\r\nA-1,-1\r\n");
         },
         u"der Exportstand %1 ist kein Exportstand dieses Programms"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString state = dir.filePath(u"exportstand.tabulon"_s);
        c.before(dir.path(), state);
        const ExportSettings settings = Settings(Importer::WooCommerce, true);
        const ExportOutcome outcome = Export(kWeek1, settings, dir.path());
        EXPECT_FALSE(outcome.changes);
        EXPECT_EQ(
            ExportNotices(settings, outcome),
            QStringList{
                u"Alles exportiert statt nur der Änderungen: %1.\n"_s.arg(
                    c.why.contains(u"%1"_s) ? c.why.arg(QDir::toNativeSeparators(state)) : c.why) +
                u"Datei unter :%1  gespeichert ...\n"_s.arg(
                    QDir::toNativeSeparators(dir.filePath(u"export.csv"_s))) +
                (c.removedSince ? u"Seit dem Export vom 2026-12-09 03:00 entfernt: 0 "
                                  "(export_entfernt.csv, mit \"Vorhandene Produkte "
                                  "aktualisieren\" importieren).\n"_s
                                : QString()) +
                u"In einen Shop, der die Produkte schon hat, export.csv zweimal importieren: "
                "einmal ohne und einmal mit \"Vorhandene Produkte aktualisieren\" (das erste Mal "
                "kommen die neuen Produkte hinzu, das zweite Mal werden die vorhandenen "
                "aktualisiert).\n"_s +
                // The files of an export before are kept, named by its time.
                (outcome.keptIn.isEmpty()
                     ? QString()
                     : u"Die Dateien des Exports davor liegen unter %1 (falls ihr Import nicht "
                       "gelaufen ist: erst sie importieren).\n"_s.arg(
                           QDir::toNativeSeparators(outcome.keptIn))) +
                u"Exportstand für \"nur Änderungen\": %1"_s.arg(QDir::toNativeSeparators(state))});
        EXPECT_EQ(outcome.keptIn.isEmpty(), !QFileInfo::exists(dir.filePath(u"frueher"_s)));
        EXPECT_EQ(outcome.keptIn.isEmpty(),
                  c.why.startsWith(u"im Ordner"_s) || c.why.contains(u"kein Exportstand"_s));
        if (!outcome.keptIn.isEmpty() && !c.why.contains(u"%1"_s)) {
            EXPECT_EQ(outcome.keptIn, dir.filePath(u"frueher/2026-12-09_03-00-00"_s));
        }
        EXPECT_EQ(ReadAll(dir.filePath(u"export.csv"_s)),
                  kWooChangesHeader +
                      "A-1,Tisch,199.00,1\r\nA-2,Stuhl,89.00,1\r\nA-3,Lampe,19.90,1\r\n");
        // The next export compares with the state just written.
        const ExportOutcome next = Export(kWeek1, settings, dir.path());
        ASSERT_TRUE(next.changes);
        EXPECT_EQ(next.changes->unchanged, 3);
    }
}

// A key empty or twice, or no key column: nothing is written, the message
// names the rows, and the state stays the last export's.
TEST_F(ChangeExport, AKeyTwiceOrEmptyWritesNothing)
{
    (void)Export(kWeek1, Settings(Importer::WooCommerce, false), m_folder, kLastExport);
    const QByteArray state = ReadAll(State());
    const std::map<QString, QByteArray> files = ExportFiles(m_folder);
    struct Case {
        const char* what;
        std::vector<QStringList> rows;
        std::vector<Role> roles;
        QString message;
    };
    const std::vector<Role> roles = {Role::Sku, Role::Name, Role::RegularPrice};
    const Case cases[] = {
        {"a key twice",
         {kWeek1[0], kWeek1[1], kWeek1[2], {u"A-1"_s, u"Bank"_s, u"5"_s}},
         roles,
         u"\"nur Änderungen\" braucht in jeder Zeile eine eigene Artikelnummer in Spalte 0 "
         "(Artikelnummer); es wurde nichts exportiert.\nZeile 3: Artikelnummer \"A-1\" steht "
         "schon in Zeile 1 (der Importer weist die zweite ab)"_s},
        {"an empty key",
         {kWeek1[0], kWeek1[1], {u" "_s, u"Bank"_s, u"5"_s}, kWeek1[3]},
         roles,
         u"\"nur Änderungen\" braucht in jeder Zeile eine eigene Artikelnummer in Spalte 0 "
         "(Artikelnummer); es wurde nichts exportiert.\nZeile 2: keine Artikelnummer"_s},
        {"no key column",
         kWeek1,
         {Role::None, Role::Name, Role::RegularPrice},
         u"\"nur Änderungen\" braucht eine Schlüsselspalte: keine Spalte hat die Rolle SKU "
         "(Artikelnummer), und keine \"Schlüsselspalte\" ist angegeben. Es wurde nichts "
         "exportiert."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportSettings settings = Settings(Importer::WooCommerce, true);
        settings.roles = c.roles;
        try {
            (void)Export(c.rows, settings, m_folder);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(ReadAll(State()), state);
        EXPECT_EQ(ExportFiles(m_folder), files);
    }
}

// The key column named by the user; for WooCommerce it must be the
// article number, which the importer finds products by.
TEST_F(ChangeExport, TheKeyColumnTheUserNames)
{
    ExportSettings plugin = Settings(Importer::Plugin, false);
    plugin.roles = {Role::None, Role::Name, Role::RegularPrice};
    plugin.keyColumn = u"1"_s;
    (void)Export(kWeek1, plugin, m_folder, kLastExport);
    plugin.onlyChanges = true;
    const ExportOutcome outcome =
        Export({kWeek1[0], {u"A-9"_s, u"Tisch"_s, u"199.00"_s}, kWeek1[2]}, plugin, m_folder);
    ASSERT_TRUE(outcome.changes);
    EXPECT_EQ(outcome.changes->changed, 1); // the table, by its name, got another number
    EXPECT_EQ(ReadAll(QDir(m_folder).filePath(u"export_entfernt.csv"_s)),
              kBom + "Produktname\r\nLampe\r\n");

    ExportSettings woo = Settings(Importer::WooCommerce, true);
    woo.keyColumn = u"1"_s;
    try {
        (void)Export(kWeek1, woo, m_folder);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Message(),
                  u"\"nur Änderungen\" braucht eine Schlüsselspalte: der WooCommerce-Importer "
                  "erkennt ein Produkt an seiner Artikelnummer: die Schlüsselspalte 1 braucht die "
                  "Rolle SKU. Es wurde nichts exportiert."_s);
    }
}

// A write that fails leaves the state and the files of the last export:
// export_geaendert.csv cannot be replaced (a folder of that name stands
// there), so not even export_neu.csv, which goes first, is replaced.
TEST_F(ChangeExport, AFailingWriteLeavesTheLastExport)
{
    (void)Export(kWeek1, Settings(Importer::WooCommerce, false), m_folder, kLastExport);
    (void)Export({kWeek1[0], kWeek1[1], kWeek1[2]}, Settings(Importer::WooCommerce, true), m_folder,
                 kLastExport.addDays(1));
    const QByteArray state = ReadAll(State());
    std::map<QString, QByteArray> files = ExportFiles(m_folder);
    const QString blocked = QDir(m_folder).filePath(u"export_geaendert.csv"_s);
    ASSERT_TRUE(QFile::remove(blocked));
    ASSERT_TRUE(QDir().mkdir(blocked));
    // A new key and a changed price: export_neu.csv and export_geaendert.csv
    // would both change.
    try {
        (void)Export(
            {kWeek1[0], {u"A-1"_s, u"Tisch"_s, u"149.00"_s}, {u"A-5"_s, u"Bank"_s, u"5"_s}},
            Settings(Importer::WooCommerce, true), m_folder);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.Message().startsWith(
            u"Datei \"%1\" kann nicht erstellt werden. "_s.arg(QDir::toNativeSeparators(blocked))))
            << e.Message().toStdString();
    }
    ASSERT_TRUE(QDir().rmdir(blocked));
    EXPECT_EQ(ReadAll(State()), state);
    files.erase(u"export_geaendert.csv"_s);
    EXPECT_EQ(ExportFiles(m_folder), files);
}

#if defined(_WIN32)
// Another program (Excel, say) holds export_geaendert.csv open without
// sharing it: the export says so and replaces none of the files.
TEST_F(ChangeExport, AFileHeldOpenByAnotherProgramStopsTheExportBeforeTheFirstMoves)
{
    (void)Export(kWeek1, Settings(Importer::WooCommerce, false), m_folder, kLastExport);
    (void)Export(kWeek1, Settings(Importer::WooCommerce, true), m_folder, kLastExport.addDays(1));
    const QByteArray state = ReadAll(State());
    const std::map<QString, QByteArray> files = ExportFiles(m_folder);
    const QString target = QDir(m_folder).filePath(u"export_geaendert.csv"_s);
    QString message;
    {
        const HeldOpen held(target);
        ASSERT_TRUE(held.Held());
        try {
            (void)Export(
                {kWeek1[0], {u"A-1"_s, u"Tisch"_s, u"149.00"_s}, {u"A-5"_s, u"Bank"_s, u"5"_s}},
                Settings(Importer::WooCommerce, true), m_folder);
        } catch (const Error& e) {
            message = e.Message();
        }
    }
    EXPECT_EQ(message, u"Datei \"%1\" kann nicht erstellt werden. Die Datei wird von einem "
                       "anderen Prozess verwendet"_s.arg(QDir::toNativeSeparators(target)));
    EXPECT_EQ(ReadAll(State()), state);
    EXPECT_EQ(ExportFiles(m_folder), files);
}
#endif

// The changes are split into parts like any export; the numbers are
// written the German way.
TEST_F(ChangeExport, TheChangesAreSplitIntoParts)
{
    (void)Export(kWeek1, Settings(Importer::WooCommerce, false), m_folder, kLastExport);
    std::vector<QStringList> week2 = kWeek1;
    for (int i = 0; i < 1234; ++i) {
        week2.push_back({u"N-%1"_s.arg(i), u"Neu"_s, u"1.00"_s});
    }
    ExportSettings settings = Settings(Importer::WooCommerce, true);
    settings.split = true;
    settings.splitLines = SplitLines::Of(u"501"_s);
    const ExportOutcome outcome = Export(week2, settings, m_folder);
    // The new rows go with the changed ones too.
    EXPECT_EQ(FilesIn(m_folder),
              (QStringList{u"export_entfernt.csv"_s, u"export_geaendert.csv"_s,
                           u"export_geaendert_split1.csv"_s, u"export_geaendert_split2.csv"_s,
                           u"export_geaendert_split3.csv"_s, u"export_neu.csv"_s,
                           u"export_neu_split1.csv"_s, u"export_neu_split2.csv"_s,
                           u"export_neu_split3.csv"_s, u"exportstand.tabulon"_s}));
    EXPECT_EQ(outcome.splitParts, 6);
    const QByteArray third = ReadAll(QDir(m_folder).filePath(u"export_neu_split3.csv"_s));
    EXPECT_TRUE(third.startsWith(QByteArray(kWooChangesHeader + "N-1000,Neu,1.00,1\r\n")));
    EXPECT_TRUE(third.endsWith("N-1233,Neu,1.00,1\r\n"));
    const QStringList notices = ExportNotices(settings, outcome);
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[0], u"Daten gesplittet abgelegt ... 6 Teile"_s);
    EXPECT_TRUE(notices[1].contains(u": 1.234 neu, 0 geändert"_s)) << notices[1].toStdString();

    // The next export, with no new rows, leaves none of their parts behind.
    (void)Export(kWeek1, settings, m_folder);
    EXPECT_EQ(
        FilesIn(m_folder),
        (QStringList{u"export_entfernt.csv"_s, u"export_entfernt_split1.csv"_s,
                     u"export_entfernt_split2.csv"_s, u"export_entfernt_split3.csv"_s,
                     u"export_geaendert.csv"_s, u"export_neu.csv"_s, u"exportstand.tabulon"_s}));
}

} // namespace

namespace {

// A split whose size is no number: export.csv goes into place, the split's
// failure is raised, and no state is written for it.
TEST_F(ChangeExport, ASplitThatFailsLeavesTheFileAndNoNewState)
{
    ExportSettings settings = Settings(Importer::WooCommerce, false);
    settings.split = true;
    settings.splitLines = SplitLines::Of(u"x"_s);
    try {
        (void)Export(kWeek1, settings, m_folder, kLastExport);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Message(), u"''x'' ist kein gültiger Integer-Wert"_s);
    }
    EXPECT_EQ(FilesIn(m_folder), QStringList{u"export.csv"_s});
    // Mended, the next export writes the parts and a state.
    settings.splitLines = SplitLines::Of(u"2"_s);
    (void)Export(kWeek1, settings, m_folder, kLastExport);
    EXPECT_EQ(FilesIn(m_folder),
              (QStringList{u"export.csv"_s, u"export_split1.csv"_s, u"export_split2.csv"_s,
                           u"export_split3.csv"_s, u"exportstand.tabulon"_s}));
}

} // namespace

// The state of kWeek1 exported whole for WooCommerce on kLastExport, as the
// versions before wrote it: a state left by an earlier version must find
// this version's rows unchanged, or the first run after an update would
// write the whole shop as changed.
const QByteArray kEarlierState =
    QByteArray("\x54\x61\x62\x75\x6C\x6F\x6E\x63\x6F\x6E\x76\x65\x72\x74\x65\x72"
               "\x20\x45\x78\x70\x6F\x72\x74\x73\x74\x61\x6E\x64\x0A\x02\x01\x00"
               "\x00\x30\xC4\x18\x6B\x00\x00\x00\x00\x0D\x00\x00\x00\x41\x72\x74"
               "\x69\x6B\x65\x6C\x6E\x75\x6D\x6D\x65\x72\x17\x00\x00\x00\x4E\x61"
               "\x6D\x65\x0A\x52\x65\x67\x75\x6C\x61\x72\x20\x70\x72\x69\x63\x65"
               "\x0A\x53\x4B\x55\x0A\x03\x00\x00\x00\x41\x2D\x31\x9F\x78\x34\xC8"
               "\x83\x31\xC7\x7F\x00\x03\x00\x00\x00\x41\x2D\x32\x6C\xE0\x60\x3B"
               "\xFD\x79\xCC\xCF\x00\x03\x00\x00\x00\x41\x2D\x33\x23\xDD\x5D\x8F"
               "\x59\x4A\x94\xA2\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00"
               "\x00\x0F\xCF\x7D\x60\xDF\xD2\x27\xF0",
               153);

TEST_F(ChangeExport, TheStateOfAnEarlierVersionStillKnowsEveryRow)
{
    ASSERT_TRUE(QDir().mkpath(m_folder));
    WriteFile(State(), kEarlierState);
    const ExportOutcome unchanged = Export(kWeek1, Settings(Importer::WooCommerce, true), m_folder);
    ASSERT_TRUE(unchanged.changes);
    EXPECT_EQ(unchanged.changes->unchanged, 3);
    EXPECT_EQ(unchanged.changes->changed + unchanged.changes->added, 0);

    QTemporaryDir again;
    WriteFile(QDir(again.path()).filePath(u"exportstand.tabulon"_s), kEarlierState);
    const ExportOutcome changed =
        Export({kWeek1[0], kWeek1[1], {u"A-2"_s, u"Stuhl"_s, u"79.00"_s}, kWeek1[3]},
               Settings(Importer::WooCommerce, true), again.path());
    ASSERT_TRUE(changed.changes);
    EXPECT_EQ(changed.changes->changed, 1);
    EXPECT_EQ(changed.changes->unchanged, 2);
    EXPECT_EQ(ReadAll(QDir(again.path()).filePath(u"export_geaendert.csv"_s)),
              kWooChangesHeader + "A-2,Stuhl,79.00,1\r\n");
}

namespace {

// A whole export of the filtered data after one of all data removes none of
// the products the filter left out, but keeps the keys removed before as
// removed: a product the shop holds as a draft comes back as one back.
TEST_F(ChangeExport, AWholeExportKeepsTheKeysRemovedBefore)
{
    (void)Export(kWeek1, Settings(Importer::WooCommerce, false), m_folder, kLastExport);
    (void)Export({kWeek1[0], kWeek1[1], kWeek1[2]}, Settings(Importer::WooCommerce, true), m_folder,
                 kLastExport.addDays(1));
    ExportSettings filtered = Settings(Importer::WooCommerce, true);
    filtered.filtered = true;
    const ExportOutcome whole = Export({kWeek1[0], kWeek1[1]}, filtered, m_folder);
    EXPECT_FALSE(whole.changes);
    EXPECT_EQ(ReadAll(QDir(m_folder).filePath(u"export_entfernt.csv"_s)), kWooRemovedHeader);
    const ExportOutcome back =
        Export({kWeek1[0], kWeek1[1], kWeek1[3]}, filtered, m_folder, kThisExport.addDays(1));
    ASSERT_TRUE(back.changes);
    EXPECT_EQ(back.changes->back, 1);
    EXPECT_EQ(back.changes->added, 0);
    EXPECT_EQ(ReadAll(QDir(m_folder).filePath(u"export_geaendert.csv"_s)),
              kWooChangesHeader + "A-3,Lampe,19.90,1\r\n");
}

} // namespace

namespace {

// Most rows changed only in their letters beyond ASCII (the feed read in
// another encoding, "ö" as "Ã¶"): the export of changes writes nothing and
// says so, unless allowed; changes in other letters never look like that.
TEST_F(ChangeExport, MostRowsChangedOnlyInTheirUmlautsWritesNothing)
{
    const auto table = [](const QString& name, const QString& price) {
        std::vector<QStringList> rows = {kWeek1[0]};
        for (int i = 0; i < 20; ++i) {
            rows.push_back({u"A-%1"_s.arg(i), name.arg(i), price});
        }
        return rows;
    };
    (void)Export(table(u"Größe %1"_s, u"9.90"_s), Settings(Importer::WooCommerce, false), m_folder,
                 kLastExport);
    const QByteArray state = ReadAll(State());
    ExportSettings changes = Settings(Importer::WooCommerce, true);
    try {
        (void)Export(table(u"GrÃ¶ÃŸe %1"_s, u"9.90"_s), changes, m_folder);
        ADD_FAILURE() << "no refusal";
    } catch (const LettersRefused& refused) {
        EXPECT_EQ(refused.Reason(),
                  u"20 von 20 Produkten haben sich seit dem letzten Export nur in Buchstaben "
                  "jenseits von ASCII geändert (ä, ö, ü, ß, €, …): ist die Datei diesmal in einer "
                  "anderen Kodierung gelesen als sonst (\"UTF-8\", \"Ansi\")?"_s);
    }
    EXPECT_EQ(ReadAll(State()), state);
    // Every price changed: a week like any other.
    const ExportOutcome prices = Export(table(u"Größe %1"_s, u"8.90"_s), changes, m_folder);
    ASSERT_TRUE(prices.changes);
    EXPECT_EQ(prices.changes->changed, 20);
    // Allowed, the letters go out.
    changes.allowLetterChanges = true;
    const ExportOutcome letters =
        Export(table(u"GrÃ¶ÃŸe %1"_s, u"8.90"_s), changes, m_folder, kThisExport.addDays(1));
    ASSERT_TRUE(letters.changes);
    EXPECT_EQ(letters.changes->changed, 20);
}

} // namespace
