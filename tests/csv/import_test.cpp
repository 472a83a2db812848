#include "csv/csv_import.h"
#include "grid_text.h"
#include "model/error.h"
#include "qt_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

ImportResult Load(std::string_view bytes, ImportOptions options = {})
{
    std::optional<ImportResult> result = ImportCsvBytes(bytes, options, u"liste.csv"_s);
    if (!result) {
        throw std::runtime_error("cancelled");
    }
    return std::move(*result);
}

QString LoadError(std::string_view bytes, ImportOptions options = {})
{
    try {
        (void)ImportCsvBytes(bytes, options, u"liste.csv"_s);
    } catch (const Error& e) {
        return e.Message();
    }
    return {};
}

} // namespace

TEST(Import, HeaderIsNumberedAndRowsFollow)
{
    const ImportResult r = Load("Nr;Name;Preis\r\n1;Tisch;10\r\n");
    EXPECT_EQ(r.table.RowCount(), 2);
    EXPECT_EQ(r.table.ColCount(), 3);
    EXPECT_EQ(RowTexts(r.table, 0), (QStringList{u"Nr (0)"_s, u"Name (1)"_s, u"Preis (2)"_s}));
    EXPECT_EQ(RowTexts(r.table, 1), (QStringList{u"1"_s, u"Tisch"_s, u"10"_s}));
    EXPECT_EQ(r.separator, ';');
    EXPECT_EQ(r.columnCount, 3);
}

TEST(Import, SeparatorIsChosenOrKept)
{
    struct Case {
        std::string text;
        char previous;
        char chosen;
        int columns;
    };
    // clang-format off
    const Case cases[] = {
        {"a|b|c\n1|2|3\n", ';', '|', 3},   // every "|" column stays
        {"a,b\n1,2\n", ';', ',', 2},
        {"a;b\n1;2\n", '|', ';', 2},        // after a "|" file, ";" again
        {"Name\nTisch\n", '|', '|', 1},     // none in the header: the one before stays
        {"Name\nTisch\n", ';', ';', 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        ImportOptions options;
        options.separator = c.previous;
        const ImportResult r = Load(c.text, options);
        EXPECT_EQ(r.separator, c.chosen) << c.text;
        EXPECT_EQ(r.table.ColCount(), c.columns) << c.text;
    }
}

TEST(Import, RecordsNotLines)
{
    // A description with line breaks, separators and doubled quotes stays one cell.
    const ImportResult r =
        Load("Nr;Text;Preis\r\n1;\"Zeile eins;\r\nZeile \"\"zwei\"\"\nEnde\";9,99\r\n2;kurz;1\r\n");
    ASSERT_EQ(r.table.RowCount(), 3);
    EXPECT_EQ(r.table.Cells(1, 1), u"Zeile eins;\r\nZeile \"zwei\"\nEnde"_s);
    EXPECT_EQ(r.table.Cells(2, 1), u"9,99"_s);
    EXPECT_EQ(RowTexts(r.table, 2), (QStringList{u"2"_s, u"kurz"_s, u"1"_s}));
}

TEST(Import, UnclosedQuoteAtTheEndFallsBackToItsLine)
{
    const ImportResult r = Load("a;b\r\n1;\"offen;x\r\n2;y\r\n");
    ASSERT_EQ(r.table.RowCount(), 3);
    EXPECT_EQ(RowTexts(r.table, 1), (QStringList{u"1"_s, u"offen;x"_s}));
    EXPECT_EQ(RowTexts(r.table, 2), (QStringList{u"2"_s, u"y"_s}));
}

TEST(Import, ShortAndLongRecordsNeverLoseAField)
{
    const ImportResult r = Load("a;b;c\n1;2\n1;2;3;4;5\n");
    EXPECT_EQ(r.columnCount, 3);
    ASSERT_EQ(r.table.ColCount(), 5);
    EXPECT_EQ(RowTexts(r.table, 0),
              (QStringList{u"a (0)"_s, u"b (1)"_s, u"c (2)"_s, u" (3)"_s, u" (4)"_s}));
    EXPECT_EQ(RowTexts(r.table, 1), (QStringList{u"1"_s, u"2"_s, u""_s, u""_s, u""_s}));
    EXPECT_EQ(r.table.Cells(4, 2), u"5"_s);
}

TEST(Import, EmptyLinesAreSkipped)
{
    const std::vector<QStringList> expected = TableTexts(Load("a;b\r\n1;2\r\n3;4\r\n").table);
    for (const std::string text : {"a;b\r\n1;2\r\n\r\n3;4\r\n", "a;b\r\n1;2\r\n3;4\r\n\r\n\r\n",
                                   "\r\na;b\n\n1;2\r\r3;4", "a;b\n\r1;2\n3;4\n"}) {
        EXPECT_EQ(TableTexts(Load(text).table), expected) << text;
    }
}

TEST(Import, SmallFiles)
{
    const ImportResult empty = Load("");
    EXPECT_EQ(empty.table.RowCount(), 1);
    EXPECT_EQ(empty.table.ColCount(), 1);
    EXPECT_EQ(empty.table.Cells(0, 0), u" (0)"_s);
    EXPECT_EQ(empty.columnCount, 1);

    ImportOptions small;
    small.chunkBytes = 7;
    EXPECT_EQ(Load("", small).table.Cells(0, 0), u" (0)"_s); // nothing to read at all

    const ImportResult headerOnly = Load("Nr;Name");
    EXPECT_EQ(headerOnly.table.RowCount(), 1);
    EXPECT_EQ(RowTexts(headerOnly.table, 0), (QStringList{u"Nr (0)"_s, u"Name (1)"_s}));
}

// The byte-order mark decides how a file is read, whatever option is chosen.
TEST(Import, ByteOrderMarkDecides)
{
    struct Case {
        std::string bytes;
        QString header;
    };
    // clang-format off
    const Case cases[] = {
        {std::string("\xFF\xFE" "T\0\xFC\0r\0", 8), u"Tür"_s},
        {std::string("\xFE\xFF" "\0T\0\xFC\0r", 8), u"Tür"_s},
        {std::string("\xFF\xFE" "a\0b", 5), u"a"_s}, // odd byte dropped
        {std::string("\xFE\xFF" "\0a\0", 5), u"a"_s},
        {std::string("\xFF\xFE", 2), u""_s},
        {"\xEF\xBB\xBF" "T\xC3\xBCr", u"Tür"_s},
        {"\xEF\xBB\xBF", u""_s},
        {"\xEF\xBB", u"ï»"_s},                     // shorter than the mark
        {"T\xC3\xBCr", u"TÃ¼r"_s},                 // no mark: code page
        {"a\xEF\xBB\xBF" "b", u"aï»¿b"_s},         // a mark inside is text
        {"\x80 \x9F \xFC", u"€ Ÿ ü"_s},
    };
    // clang-format on
    ImportOptions ansi;
    ansi.readAs = ReadAs::Ansi;
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.bytes, ansi).table.Cells(0, 0), c.header + u" (0)"_s)
            << QByteArray::fromStdString(c.bytes).toHex().toStdString();
    }
    // With a UTF-8 mark, each byte that is no UTF-8 is the Windows-1252
    // letter it is, the rest stays; the load names the cell.
    const std::string marked = std::string("\xEF\xBB\xBF") + "a\xC3(b\xE2\x82z\xFF";
    const ImportResult read = Load(marked, ansi);
    EXPECT_EQ(read.table.Cells(0, 0), u"aÃ(bâ‚zÿ (0)"_s);
    ASSERT_EQ(read.byteWarnings.size(), std::size_t{1});
    EXPECT_EQ(QuoteWarningLine(read.byteWarnings.front()),
              u"Zeile 0, Spalte 0: das Byte 0xC3 ist kein UTF-8; gelesen als Windows-1252: "
              "\u201EÃ\u201C. Bitte die Zelle prüfen."_s);
}

// Each file read with neither option, with "UTF-8" and with "Ansi" chosen.
TEST(Import, Encodings)
{
    struct Case {
        const char* what;
        std::string bytes;
        QString automatic, utf8, ansi;
    };
    // Valid UTF-8 with umlauts for 2 MB, then one Windows-1252 byte: UTF-8,
    // that byte the Windows-1252 letter it is. A file with as many bytes that
    // are no UTF-8 as valid sequences is read in the code page.
    std::string lateBreak = "h\r\n";
    while (lateBreak.size() < (std::size_t{2} << 20)) {
        lateBreak += "K\xC3\xA4uferschutz\r\n";
    }
    lateBreak += "T\xFCr\r\n";
    const std::vector<Case> cases = {
        {"UTF-8 with umlauts", "h\r\nK\xC3\xA4uferschutz", u"Käuferschutz"_s, u"Käuferschutz"_s,
         u"KÃ¤uferschutz"_s},
        {"pure ASCII", "h\r\nTuer", u"Tuer"_s, u"Tuer"_s, u"Tuer"_s},
        {"Windows-1252", "h\r\nT\xE4r \x80", u"Tär €"_s, u"Tär €"_s, u"Tär €"_s},
        {"UTF-8 cut off at the end", "h\r\nT\xC3\xBCr\xC3", u"TÃ¼rÃ"_s, u"TürÃ"_s, u"TÃ¼rÃ"_s},
        {"UTF-8 mark", "\xEF\xBB\xBFh\r\nT\xC3\xBCr", u"Tür"_s, u"Tür"_s, u"Tür"_s},
        {"UTF-8 mark, broken byte", "\xEF\xBB\xBFh\r\nT\xFCr", u"Tür"_s, u"Tür"_s, u"Tür"_s},
        {"UTF-16 LE, odd byte", std::string("\xFF\xFEh\0\r\0\n\0T\0\xFC\0r\0!", 15), u"Tür"_s,
         u"Tür"_s, u"Tür"_s},
        {"UTF-16 BE", std::string("\xFE\xFF\0h\0\n\0T\0\xFC\0r", 12), u"Tür"_s, u"Tür"_s, u"Tür"_s},
        {"UTF-8 for 2 MB, then FC", lateBreak, u"Käuferschutz"_s, u"Käuferschutz"_s,
         u"KÃ¤uferschutz"_s},
    };
    for (const Case& c : cases) {
        for (const auto& [readAs, expected] :
             {std::pair{ReadAs::Automatic, c.automatic}, std::pair{ReadAs::Utf8, c.utf8},
              std::pair{ReadAs::Ansi, c.ansi}}) {
            ImportOptions options;
            options.readAs = readAs;
            options.chunkBytes = 1 << 20; // the 2 MB file comes in several chunks
            const ImportResult r = Load(c.bytes, options);
            EXPECT_EQ(r.table.Cells(0, 1), expected)
                << c.what << ", option " << static_cast<int>(readAs);
            if (&c == &cases.back() && readAs != ReadAs::Ansi) {
                // the stray byte read as the letter it is, and named
                EXPECT_EQ(r.table.Cells(0, r.table.RowCount() - 1), u"Tür"_s);
                ASSERT_EQ(r.byteWarnings.size(), std::size_t{1});
                EXPECT_EQ(r.byteWarnings.front().row, r.table.RowCount() - 1);
            }
        }
    }
}

// Unquoting moves a field's bytes; a broken byte right behind a doubled
// quote must still be repaired, never stored as it is (found by fuzzing).
TEST(Import, UnquotingDoesNotHideABrokenByte)
{
    ImportOptions utf8;
    utf8.readAs = ReadAs::Utf8;
    // a byte that is no UTF-8 is the Windows-1252 letter it is
    EXPECT_EQ(Load("h;g\r\n1;\"x\"\"\x82\"\r\n", utf8).table.Cells(1, 1), u"x\"\u201A"_s);
    EXPECT_EQ(Load("h;g\r\n1;\"x\"\"\xFC\"\r\n").table.Cells(1, 1), u"x\"ü"_s);
}

TEST(Import, NulBytesAreRefused)
{
    const QString kWhatToDo =
        u": weder eine CSV-Datei noch eine Arbeitsmappe oder ein Archiv, das der "
        "Tabulonconverter kennt. Bitte in dem Programm, das sie gemacht hat, als \"CSV UTF-8\" "
        "oder als .xlsx speichern."_s;
    EXPECT_EQ(LoadError(std::string("a;b\r\n1;\0", 8)),
              u"Datei liste.csv ist keine Textdatei (sie enthält Nullbytes)"_s + kWhatToDo);
    ImportOptions small;
    small.chunkBytes = 4; // a NUL in a later chunk
    EXPECT_FALSE(LoadError(std::string("a;b\r\n1;2\r\n3;\0", 13), small).isEmpty());
}

// The same file read a few bytes at a time gives the same table: every state
// of the reader meets the end of a chunk.
TEST(Import, ChunkBordersChangeNothing)
{
    const std::string text = "\xEF\xBB\xBFNr;\"Be;schrei\"\"bung\";Preis\r\n"
                             "1;\"a\r\nb\";9,99\r\n\r\n"
                             "2;\"x\"y;\r"
                             "3;T\xC3\xBCr;\"\"\n"
                             "4;\"offen;z\r\n5;e;f";
    const std::vector<QStringList> whole = TableTexts(Load(text).table);
    ASSERT_EQ(whole.size(), 6u);
    EXPECT_EQ(whole[5], (QStringList{u"5"_s, u"e"_s, u"f"_s, u""_s}));
    for (std::size_t chunk = 1; chunk <= 9; ++chunk) {
        ImportOptions options;
        options.chunkBytes = chunk;
        EXPECT_EQ(TableTexts(Load(text, options).table), whole) << "chunk " << chunk;
    }
}

// Many records of every kind read in one chunk and in chunks of 97 bytes give
// the same table, under each of the three encoding choices.
TEST(Import, ChunkSizeChangesNothingOnManyRecords)
{
    std::mt19937 rng(5);
    const char* pieces[] = {"a", "Tür", "\"\"", ";", " ", "\xFC", "\xC3", "x\r\ny", "12,50"};
    std::string text = "h0;h1;h2;h3;h4;h5\r\n";
    for (int r = 0; r < 6000; ++r) {
        const int fields = 1 + static_cast<int>(rng() % 8); // short and long records too
        for (int c = 0; c < fields; ++c) {
            std::string cell;
            for (int k = static_cast<int>(rng() % 4); k > 0; --k) {
                cell += pieces[rng() % std::size(pieces)];
            }
            text += (c ? ";\"" : "\"") + cell + "\"";
        }
        text += "\r\n";
    }
    for (const ReadAs readAs : {ReadAs::Automatic, ReadAs::Utf8, ReadAs::Ansi}) {
        ImportOptions whole;
        whole.readAs = readAs;
        ImportOptions small = whole;
        small.chunkBytes = 97;
        EXPECT_EQ(TableTexts(Load(text, whole).table), TableTexts(Load(text, small).table));
    }
}

TEST(Import, CancelGivesNothing)
{
    std::string feed = "a;b\r\n";
    for (int r = 0; r < 200; ++r) {
        feed += std::to_string(r) + ";x\r\n";
    }
    for (const int threads : {1, 4}) {
        ImportOptions options;
        options.chunkBytes = 8;
        options.threads = threads;
        int calls = 0;
        options.progress = [&calls](qint64 done, qint64 total) {
            EXPECT_LE(done, total);
            return ++calls < 2;
        };
        EXPECT_FALSE(ImportCsvBytes(feed, options).has_value()) << threads << " threads";
        EXPECT_EQ(calls, 2);
    }
}

TEST(Import, FileThatCannotBeOpened)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"fehlt.csv"_s);
    try {
        (void)ImportCsvFile(path, {});
        FAIL();
    } catch (const Error& e) {
        const QString prefix =
            u"Datei %1 kann nicht geöffnet werden. "_s.arg(QDir::toNativeSeparators(path));
        EXPECT_TRUE(e.Message().startsWith(prefix)) << e.Message().toStdString();
        EXPECT_GT(e.Message().size(), prefix.size()); // the system's reason follows
    }

    QFile file(dir.filePath(u"da.csv"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xEF\xBB\xBFNr;Name\r\n1;T\xC3\xBCr\r\n");
    file.close();
    ImportOptions ansi;
    ansi.readAs = ReadAs::Ansi; // the mark wins
    const std::optional<ImportResult> r = ImportCsvFile(file.fileName(), ansi);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->table.Cells(1, 1), u"Tür"_s);
}

// A stray quote swallows the rows up to the next quote: the load keeps what
// the quote rule reads and says where; a description of several lines in
// quotes says nothing.
TEST(Import, AQuoteThatSwallowsRowsIsTold)
{
    const std::string feed = "Nr;Name;Preis;Bild\r\n"
                             "1;\"Tisch\r\nrund; aus Eiche\";1;a\r\n"
                             "2;\"B;2;b\r\n"
                             "3;C;3;c\r\n"
                             "4;D;4;d\r\n"
                             "5;E\";5;e\r\n"
                             "6;F;6;f\r\n"
                             "7;\"G;7;g\r\n";
    const ImportResult loaded = Load(feed);
    // The cells as the quote rule reads them.
    EXPECT_EQ(loaded.table.RowCount(), 5);
    EXPECT_EQ(loaded.table.Cells(1, 1), u"Tisch\r\nrund; aus Eiche"_s);
    EXPECT_EQ(loaded.table.Cells(1, 2), u"B;2;b\r\n3;C;3;c\r\n4;D;4;d\r\n5;E"_s);
    EXPECT_EQ(loaded.table.Cells(2, 2), u"5"_s);
    EXPECT_EQ(loaded.table.Cells(1, 4), u"G;7;g"_s);
    ASSERT_EQ(loaded.quoteWarnings.size(), 2U);
    EXPECT_EQ(QuoteWarningLine(loaded.quoteWarnings[0]),
              u"Zeile 2, Spalte 1: das Anführungszeichen wird erst in Zeile 5 geschlossen; die "
              "Zeilen 3 bis 4 stehen in dieser Zelle. Bitte die Datei prüfen."_s);
    EXPECT_EQ(QuoteWarningLine(loaded.quoteWarnings[1]),
              u"Zeile 4, Spalte 1: das Anführungszeichen wird bis zum Ende der Datei nicht "
              "geschlossen; die Zelle endet mit ihrer Zeile. Bitte die Datei prüfen."_s);
    // In chunks of a few bytes the same.
    ImportOptions small;
    small.chunkBytes = 5;
    EXPECT_EQ(QuoteWarningLine(Load(feed, small).quoteWarnings[0]),
              QuoteWarningLine(loaded.quoteWarnings[0]));
    // Long descriptions of many lines stay silent.
    EXPECT_TRUE(
        Load("Nr;Name;Preis;Text\n1;A;1;\"eins\nzwei; drei\n\nvier\"\n").quoteWarnings.empty());
}
