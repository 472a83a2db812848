// Feeds as suppliers send them: packed files and workbooks load to the cells
// their CSV gives, each cell of a workbook as the spreadsheet shows it, and
// every bad file gives its message and no table.

#include "csv/feed_file.h"
#include "csv/sheet_cells.h"
#include "files.h"
#include "model/error.h"
#include "model/grid.h"
#include "qt_print.h"

#include <QDir>
#include <QTemporaryDir>

#include <minizip/zip.h>

#include <gtest/gtest.h>

#include <zlib.h>

#if !defined(Q_OS_WIN)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

const QString kFeeds = QStringLiteral(TABULON_FEEDS);
const QString kSample = QStringLiteral(TABULON_SAMPLES) + u"/produkte.csv"_s;

QString Feed(const QString& name)
{
    return kFeeds + u'/' + name;
}

Grid Load(const QString& path, const FeedChoice& choice = {}, std::uint64_t limit = 0,
          std::size_t stretchBytes = 0)
{
    ImportOptions options;
    options.unpackLimit = limit;
    options.stretchBytes = stretchBytes;
    std::optional<ImportResult> result = ImportFeedFile(path, options, choice);
    if (!result) {
        throw std::runtime_error("cancelled");
    }
    return std::move(result->table);
}

QString LoadError(const QString& path, const FeedChoice& choice = {}, std::uint64_t limit = 0,
                  std::size_t stretchBytes = 0)
{
    try {
        (void)Load(path, choice, limit, stretchBytes);
    } catch (const Error& e) {
        return e.Message();
    }
    return u"<geladen>"_s;
}

// The cells row by row, "|" between them.
QStringList Rows(const Grid& table)
{
    QStringList rows;
    for (int r = 0; r < table.RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table.ColCount(); ++c) {
            cells += table.Cells(c, r);
        }
        rows += cells.join(u'|');
    }
    return rows;
}

} // namespace

TEST(FeedFiles, EachFormOfTheSampleLoadsToTheCellsOfItsCsv)
{
    const QStringList expected = Rows(ImportCsvFile(kSample, {})->table);
    ASSERT_EQ(expected.size(), 41);
    for (const QString& name :
         {u"produkte.xlsx"_s, u"produkte.ods"_s, u"produkte.csv.gz"_s, u"produkte.zip"_s}) {
        EXPECT_EQ(Rows(Load(Feed(name))), expected) << name.toStdString();
    }
    EXPECT_EQ(Rows(Load(Feed(u"zwei_blaetter.xlsx"_s), {u"Produkte"_s, {}})), expected);
    EXPECT_EQ(Rows(Load(Feed(u"zwei_blaetter.ods"_s), {u"produkte"_s, {}})), expected);
    EXPECT_EQ(Rows(Load(Feed(u"zwei_listen.zip"_s), {{}, u"lieferung/produkte.csv"_s})), expected);
}

// The texts a spreadsheet shows, written by hand from what each cell stores
// (tests/data/make_feeds.py: zellarten.xlsx, zellarten.ods).
TEST(FeedFiles, ExcelCellKindsShowTheirText)
{
    EXPECT_EQ(Rows(Load(Feed(u"zellarten.xlsx"_s))),
              (QStringList{
                  u"Art (0)|Wert (1)| (2)"_s,
                  u"Text|fett und normal\r\n|"_s,        // runs, "_x000D_", no phonetic guide
                  u"Inline|inline & direkt|"_s,          // an inline string
                  u"Zahl|12.5|"_s,                       // 12.499999999999998
                  u"EAN|4006381333931|"_s,               // a long number, whole
                  u"Datum|01.01.2025|"_s,                // 45658, format 14
                  u"Wahrheitswert|WAHR|"_s,              // t="b"
                  u"Formel|25|"_s,                       // cached 24.999999999999996
                  u"Fehler|#DIV/0!|"_s,                  // t="e"
                  u"Leer||"_s,                           // a styled cell without value
                  u"Verbunden|über zwei Zellen|"_s,      // merged B11:C11
                  u"||"_s,                               // row 12 is not in the file
                  u"Datum und Zeit|01.01.2025 12:00|"_s, // 45658.5, dd/mm/yyyy hh:mm
                  u"Formeltext|Summe 12,5|0.001"_s,      // t="str"; 1E-3
                  u"Dauer|255:10:05|36:00:00"_s,         // 10.632 in [HH]:MM:SS; 1.5 in format 46
                  u"Dauer in Minuten|61:12|"_s,          // 0.0425 days in [MM]:SS
                  u"Leerer Text||danach"_s,              // t="s" with <v/>
                  // row 20 holds only a styled empty cell: the table ends before it
              }));
}

TEST(FeedFiles, SheetsReadInStretchesGiveTheTableReadWhole)
{
    // Stretches of a byte cut off every row (and every shared string) on its
    // own; the stretches of a few bytes cut between rows anywhere else.
    const std::size_t sizes[] = {1, 2, 3, 5, 8, 13, 40, 100, 333, 1000};
    struct Sheet {
        QString file;
        FeedChoice choice;
    };
    std::vector<Sheet> sheets = {{u"produkte.xlsx"_s, {}},
                                 {u"zellarten.xlsx"_s, {}},
                                 {u"wurzel.xlsx"_s, {}},
                                 {u"kommentar.xlsx"_s, {}},
                                 {u"zwei_blaetter.xlsx"_s, {}}};
    FeedChoice second;
    second.sheet = u"Produkte"_s;
    sheets.push_back({u"zwei_blaetter.xlsx"_s, second});
    for (const Sheet& sheet : sheets) {
        const QStringList whole = Rows(Load(Feed(sheet.file), sheet.choice));
        ASSERT_GT(whole.size(), 1) << sheet.file.toStdString();
        for (const std::size_t size : sizes) {
            EXPECT_EQ(Rows(Load(Feed(sheet.file), sheet.choice, 0, size)), whole)
                << sheet.file.toStdString() << ", stretches of " << size << " bytes";
        }
    }
    // Where a comment or CDATA stands, the rest is read as one.
    EXPECT_EQ(
        Rows(Load(Feed(u"kommentar.xlsx"_s), {}, 0, 1)),
        (QStringList{u"Nr (0)|Text (1)"_s, u"1|eins"_s, u"2|<b>zwei</b> & mehr"_s, u"3|drei"_s}));
    // Broken XML in any stretch: the same message, nothing loaded.
    const QString broken = Feed(u"boese/kaputte_zeile.xlsx"_s);
    for (const std::size_t size : sizes) {
        EXPECT_EQ(LoadError(broken, {}, 0, size), LoadError(broken)) << size;
    }
    // Cancelled while stretches are on their way: nothing, and no thread
    // left behind.
    ImportOptions options;
    options.stretchBytes = 1;
    options.progress = [](qint64, qint64) { return false; };
    EXPECT_FALSE(ImportFeedFile(Feed(u"produkte.xlsx"_s), options, {}).has_value());
}

TEST(FeedFiles, TablesBeforeTheChosenOneArePassedOver)
{
    // The first table holds a comment, a quoted ">" and a table in a cell
    // that look like its end; passing over it lands after its real end.
    const QString file = Feed(u"zwei_tabellen.ods"_s);
    EXPECT_EQ(InspectFeedFile(file).sheets, (QStringList{u"Notizen"_s, u"Daten"_s}));
    FeedChoice data;
    data.sheet = u"daten"_s; // in any case
    EXPECT_EQ(Rows(Load(file, data)), (QStringList{u"Nr (0)|Name (1)"_s, u"1|eins"_s}));
    EXPECT_EQ(Rows(Load(file)), (QStringList{u"Notiz (0)"_s, u"mit </table:table> im Text"_s}));
    FeedChoice none;
    none.sheet = u"innen"_s; // a table in a cell is no sheet
    EXPECT_EQ(LoadError(file, none),
              u"Datei %1 hat kein Blatt \"innen\". Ihre Blätter: \"Notizen\", \"Daten\"."_s.arg(
                  QDir::toNativeSeparators(file)));
}

namespace {

// An OpenDocument spreadsheet of `content`, its parts stored unpacked.
void WriteOds(const QString& path, const std::string& content)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, bytes] :
         {std::pair<const char*, std::string>{"mimetype",
                                              "application/vnd.oasis.opendocument.spreadsheet"},
          std::pair<const char*, std::string>{"content.xml", content}}) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())),
                  ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    zipClose(zip, nullptr);
}

} // namespace

TEST(FeedFiles, TablesPassedOverAnywhereInThePart)
{
    // The part is unpacked a piece at a time: the chosen table's start tag,
    // and the end of the one passed over, land on every byte around the
    // ends of the first pieces.
    QTemporaryDir dir;
    const std::string open =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
        "<office:spreadsheet><table:table table:name=\"Vorher\"><table:table-row>"
        "<table:table-cell office:value-type=\"string\"><text:p>";
    const std::string close =
        "</text:p></table:table-cell></table:table-row></table:table>"
        "<table:table table:name=\"Daten\" table:style-name=\"ta1\"><table:table-row>"
        "<table:table-cell office:value-type=\"string\"><text:p>Nr</text:p></table:table-cell>"
        "</table:table-row><table:table-row><table:table-cell office:value-type=\"float\" "
        "office:value=\"7\"><text:p>7</text:p></table:table-cell></table:table-row>"
        "</table:table></office:spreadsheet></office:body></office:document-content>";
    FeedChoice data;
    data.sheet = u"Daten"_s;
    for (const std::size_t piece : {std::size_t{1} << 16, std::size_t{1} << 17}) {
        for (std::size_t end = piece - 120; end < piece + 60; ++end) {
            const std::string filler(end - open.size() - 60, 'x');
            const QString path = dir.filePath(u"tabellen-%1.ods"_s.arg(end));
            WriteOds(path, open + filler + close);
            EXPECT_EQ(Rows(Load(path, data)), (QStringList{u"Nr (0)"_s, u"7"_s})) << end;
        }
    }
}

TEST(FeedFiles, AWorkbookWhosePartsLieAtTheRootLoads)
{
    // No xl/ folder: the package's relations name "workbook.xml".
    EXPECT_EQ(Rows(Load(Feed(u"wurzel.xlsx"_s))),
              (QStringList{u"Artikelnummer (0)|Name (1)|Preis (2)"_s, u"A-1000|Schraube|0.35"_s}));
}

TEST(FeedFiles, OpenDocumentCellKindsShowTheirText)
{
    // Row 2: text:s with c=2, a tab, two paragraphs, a comment left out.
    // "Preis": a currency cell is its value, not "5,90 €". "Fehler": a
    // formula's error by its text. "Verbunden": the covered cell is empty.
    // "doppelt": a row and a cell repeated, in a group of rows with the
    // empty rows after it. A million empty rows after "Zeit"
    // are no part of the table.
    const QStringList expected = {
        u"Art (0)|Wert (1)| (2)"_s,
        u"Text|zwei  Leer\tzeichen\nzweiter Absatz|"_s,
        u"Zahl|12.5|"_s,
        u"EAN|4006381333931|"_s,
        u"Datum|01.01.2025|"_s,
        u"Wahrheitswert|WAHR|"_s,
        u"Preis|5.9|"_s,
        u"Fehler|#DIV/0!|"_s,
        u"Verbunden|über zwei Zellen|"_s,
        u"doppelt|7|7"_s,
        u"doppelt|7|7"_s,
        u"||"_s,
        u"||"_s,
        u"||"_s,
        u"Zeit|10:30|"_s,
    };
    EXPECT_EQ(Rows(Load(Feed(u"zellarten.ods"_s))), expected);
}

TEST(SheetCells, NumbersDatesAndFormats)
{
    const struct {
        const char* stored;
        const char* shown;
    } numbers[] = {
        {"12.499999999999998", "12.5"},
        {"4006381333931", "4006381333931"},
        {"4.006381333931E+12", "4006381333931"},
        {"0.1", "0.1"},
        {"-3.25", "-3.25"},
        {"1E-3", "0.001"},
        {"1.5E+25", "1.5E+25"},
        {"12345678901234567", "12345678901234567"},
        {"0.30000000000000004", "0.3"},
        {"1e21", "1E+21"},
        {"100", "100"},
        {"abc", "abc"},
    };
    for (const auto& n : numbers) {
        EXPECT_EQ(NumberText(n.stored), n.shown) << n.stored;
    }
    const DateShape date{true, false, false};
    EXPECT_EQ(SerialDateText("1", false, date), "01.01.1900");
    EXPECT_EQ(SerialDateText("60", false, date), "29.02.1900"); // Excel's leap day
    EXPECT_EQ(SerialDateText("61", false, date), "01.03.1900");
    EXPECT_EQ(SerialDateText("45658", false, date), "01.01.2025");
    EXPECT_EQ(SerialDateText("0", true, date), "01.01.1904");
    EXPECT_EQ(SerialDateText("0.75", false, {false, true, false}), "18:00");
    EXPECT_EQ(SerialDateText("-1", false, date), "-1");
    // Elapsed times count their bracketed unit past the day.
    EXPECT_EQ(SerialDateText("10.632", false, FormatCodeDateShape(u"[HH]:MM:SS")), "255:10:05");
    EXPECT_EQ(SerialDateText("10.632", false, FormatCodeDateShape(u"[h]:mm")), "255:10");
    EXPECT_EQ(SerialDateText("0.0425", false, FormatCodeDateShape(u"[MM]:SS")), "61:12");
    EXPECT_EQ(SerialDateText("0.0425", false, FormatCodeDateShape(u"[ss]")), "3672");
    EXPECT_EQ(SerialDateText("0.25", false, BuiltInDateShape(46)), "06:00:00");
    EXPECT_EQ(SerialDateText("10.632", false, FormatCodeDateShape(u"hh:mm:ss")), "15:10:05");
    EXPECT_EQ(IsoDateText("2024-03-01T10:30:00"), "01.03.2024 10:30");
    EXPECT_EQ(IsoDateText("2024-02-30"), "2024-02-30");
    EXPECT_EQ(DurationText("PT01H05M30S"), "01:05:30");

    const struct {
        const char16_t* code;
        bool date;
        bool time;
    } formats[] = {
        {u"dd/mm/yyyy", true, false},   {u"[$-407]TT.MM.JJJJ", true, false},
        {u"d.m.yy h:mm", true, true},   {u"mm:ss", false, true},
        {u"[h]:mm", false, true},       {u"mmm yyyy", true, false},
        {u"\"Stück\" 0", false, false}, {u"#,##0.00 [$€-407];[Red]-#,##0.00", false, false},
        {u"General", false, false},     {u"h:mm AM/PM", false, true},
    };
    for (const auto& f : formats) {
        const DateShape shape = FormatCodeDateShape(QStringView(f.code));
        EXPECT_EQ(shape.date, f.date) << QString::fromUtf16(f.code).toStdString();
        EXPECT_EQ(shape.time, f.time) << QString::fromUtf16(f.code).toStdString();
    }
}

TEST(FeedFiles, SheetsAndFilesToChooseFrom)
{
    EXPECT_EQ(InspectFeedFile(Feed(u"zwei_blaetter.xlsx"_s)).sheets,
              (QStringList{u"Hinweise"_s, u"Produkte"_s}));
    EXPECT_EQ(InspectFeedFile(Feed(u"zwei_blaetter.ods"_s)).sheets,
              (QStringList{u"Hinweise"_s, u"Produkte"_s}));
    // Not the folder, not what macOS adds, not the PDF beside the lists.
    EXPECT_EQ(InspectFeedFile(Feed(u"zwei_listen.zip"_s)).entries,
              (QStringList{u"lieferung/produkte.csv"_s, u"lieferung/lager.csv"_s}));
    // One sheet, one list: nothing to choose (LibreOffice's file says it has
    // one sheet; openpyxl's lists its sheets).
    for (const QString& single : {kSample, Feed(u"produkte.ods"_s), Feed(u"produkte.xlsx"_s),
                                  Feed(u"produkte.zip"_s), Feed(u"zellarten.ods"_s)}) {
        const FeedContents contents = InspectFeedFile(single);
        EXPECT_TRUE(contents.sheets.isEmpty() && contents.entries.isEmpty())
            << single.toStdString();
    }

    // Without a choice, the first sheet.
    EXPECT_EQ(Rows(Load(Feed(u"zwei_blaetter.xlsx"_s))),
              (QStringList{u"Hinweis (0)"_s, u"Preise in Euro, Stand Dezember"_s}));
    EXPECT_EQ(Rows(Load(Feed(u"zwei_listen.zip"_s), {{}, u"lieferung/lager.csv"_s})),
              (QStringList{u"Artikelnummer (0)|Lager (1)"_s, u"A-1000|3"_s}));
    const QString two = QDir::toNativeSeparators(Feed(u"zwei_listen.zip"_s));
    EXPECT_EQ(
        LoadError(Feed(u"zwei_listen.zip"_s)),
        u"Datei %1 enthält mehrere CSV-Dateien: \"lieferung/produkte.csv\", \"lieferung/lager.csv\". Welche geladen wird, sagt --eintrag NAME."_s
            .arg(two));
    EXPECT_EQ(
        LoadError(Feed(u"zwei_listen.zip"_s), {{}, u"preise.csv"_s}),
        u"Datei %1 enthält keine Datei \"preise.csv\". Darin stehen: \"lieferung/produkte.csv\", \"lieferung/lager.csv\"."_s
            .arg(two));
    EXPECT_EQ(
        LoadError(Feed(u"zwei_blaetter.ods"_s), {u"Preise"_s, {}}),
        u"Datei %1 hat kein Blatt \"Preise\". Ihre Blätter: \"Hinweise\", \"Produkte\"."_s.arg(
            QDir::toNativeSeparators(Feed(u"zwei_blaetter.ods"_s))));
    // A sheet named for a CSV file is nothing to choose.
    EXPECT_EQ(Load(kSample, {u"Produkte"_s, {}}).RowCount(), 41);
}

TEST(FeedFiles, BadFilesGiveTheirMessageAndNoTable)
{
    const auto bad = [](const QString& name) { return Feed(u"boese/"_s + name); };
    const auto native = [&](const QString& name) { return QDir::toNativeSeparators(bad(name)); };
    const struct {
        QString file;
        QString message;
    } cases[] = {
        {u"altes_format.xls"_s,
         u"Datei %1 ist eine Excel-Datei im alten Format (.xls). Bitte in Excel als .xlsx oder CSV speichern."_s},
        {u"handbuch.pdf"_s,
         u"Datei %1 ist ein PDF. Eine Produktliste lädt der Tabulonconverter als CSV-, Excel- oder OpenDocument-Datei; bitte den Lieferanten um eine solche bitten."_s},
        {u"binaer.xlsb"_s,
         u"Datei %1 ist eine Excel-Arbeitsmappe im Binärformat (.xlsb). Bitte in Excel als .xlsx oder CSV speichern."_s},
        {u"entitaeten.xlsx"_s,
         u"Datei %1 enthält in \"xl/worksheets/sheet1.xml\" eine Dokumenttypdefinition (DTD). Arbeitsmappen von Excel und LibreOffice haben keine; die Datei wird nicht geladen."_s},
        {u"verschluesselt.zip"_s,
         u"Datei %1: Eintrag \"geheim.csv\" ist mit einem Kennwort verschlüsselt. Bitte entpacken und die Datei selbst laden."_s},
        {u"ohne_blatt.xlsx"_s,
         u"Datei %1 ist beschädigt oder unvollständig (\"xl/worksheets/sheet1.xml\" fehlt); es wurde nichts geladen."_s},
        {u"kaputte_zeile.xlsx"_s,
         u"Datei %1 ist beschädigt oder unvollständig (das XML in \"xl/worksheets/sheet1.xml\" ist fehlerhaft); es wurde nichts geladen."_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadError(bad(c.file)), c.message.arg(native(c.file))) << c.file.toStdString();
    }
    // 1,048,576 rows × 16,384 columns, in a few hundred bytes.
    for (const QString& huge : {u"riesig.xlsx"_s, u"riesig.ods"_s}) {
        const QString message = LoadError(bad(huge));
        EXPECT_TRUE(message.contains(
            u"ist zu groß für diesen Rechner (1.048.576 Zeilen × 16.384 Spalten"_s))
            << message.toStdString();
    }
    // 4 MiB unpacked, with a limit of 1 MiB; without it they load.
    for (const QString& bomb : {u"bombe.csv.gz"_s, u"bombe.zip"_s}) {
        EXPECT_EQ(
            LoadError(bad(bomb), {}, std::uint64_t{1} << 20),
            u"Datei %1 ist entpackt größer als 1 MB, mehr als der halbe Arbeitsspeicher dieses Rechners; sie wird nicht geladen."_s
                .arg(native(bomb)))
            << bomb.toStdString();
        EXPECT_EQ(Load(bad(bomb)).RowCount(), 65537);
    }
    // An entry that climbs out of the folder is only a name: it is read,
    // nothing is written.
    EXPECT_EQ(Rows(Load(bad(u"pfade.zip"_s))), (QStringList{u"Nr (0)|Name (1)"_s, u"1|raus"_s}));
}

namespace {

// A gzip member of `data`, stored unpacked (its size follows the data's).
QByteArray StoredMember(const QByteArray& data)
{
    z_stream z{};
    deflateInit2(&z, 0, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(data.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    return out;
}

} // namespace

// gzip files joined (`cat a.gz b.gz`): every member is read, also when the
// next one starts with the last byte of a MiB, which the load reads at a time.
TEST(FeedFiles, JoinedGzipMembersAreReadWhole)
{
    QByteArray first;
    for (qsizetype fill = 1048575;;) {
        first = StoredMember("Nr;Text\n1;" + QByteArray(fill, 'x') + '\n');
        if (first.size() == 1048575) {
            break;
        }
        fill += 1048575 - first.size();
    }
    QTemporaryDir dir;
    const QString joined = dir.filePath(u"zwei.csv.gz"_s);
    WriteFile(joined, first + StoredMember("2;zweites Glied\n"));
    const Grid table = Load(joined);
    ASSERT_EQ(table.RowCount(), 3);
    EXPECT_EQ(table.Cells(0, 2), u"2"_s);
    EXPECT_EQ(table.Cells(1, 2), u"zweites Glied"_s);
}

TEST(FeedFiles, CutOrAlteredArchivesAreDamaged)
{
    QTemporaryDir dir;
    for (const QString& name :
         {u"produkte.csv.gz"_s, u"produkte.zip"_s, u"produkte.xlsx"_s, u"produkte.ods"_s}) {
        const QByteArray whole = ReadAll(Feed(name));
        const QString cut = dir.filePath(u"halb-"_s + name);
        WriteFile(cut, whole.left(whole.size() / 2));
        EXPECT_TRUE(LoadError(cut).contains(u"ist beschädigt oder unvollständig"_s))
            << LoadError(cut).toStdString();
        // A byte of the packed data changed: its checksum no longer fits.
        // (A workbook's parts that the load does not read may be damaged.)
        if (name.endsWith(u"xlsx") || name.endsWith(u"ods")) {
            continue;
        }
        QByteArray altered = whole;
        altered[whole.size() / 3] = static_cast<char>(altered[whole.size() / 3] ^ 0x55);
        const QString changed = dir.filePath(u"anders-"_s + name);
        WriteFile(changed, altered);
        EXPECT_TRUE(LoadError(changed).contains(u"ist beschädigt oder unvollständig"_s))
            << LoadError(changed).toStdString();
    }
}

#if !defined(Q_OS_WIN)
// A pipe gives its bytes once: the load refuses it rather than lose the
// bytes it reads to tell the kind of file.
TEST(FeedFiles, APipeIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"liste.csv"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Held open for reading and writing here, so that neither side waits.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "Nr;Name\n1;Tisch\n", 16), 16);
    try {
        (void)ImportFeedFile(path, {});
        ADD_FAILURE() << "loaded";
    } catch (const Error& e) {
        EXPECT_EQ(e.Message(),
                  u"Datei %1 ist keine gewöhnliche Datei (etwa eine Pipe); der Tabulonconverter "
                  "lädt nur Dateien, die er mehrmals von vorn lesen kann. Bitte die Liste erst als "
                  "Datei speichern."_s.arg(QDir::toNativeSeparators(path)));
    }
    ::close(fd);
}
#endif
