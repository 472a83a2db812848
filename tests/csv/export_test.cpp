/*
 * Tests how grids become comma text and how that text reaches the export folder. The CommaText
 * tests compare the formatter's bytes with expectations built by a plain, slow rule, across cell
 * lengths and block borders. The Export tests run whole exports into temporary folders, then read
 * the files back for content, split sizes, leftovers and messages. Several provoke a failure or a
 * cancel and check what earlier files and finished parts remain. One test drives the block
 * formatter directly, with its threads and callbacks.
 */
#include "csv/comma_text.h"
#include "csv/csv_export.h"
#include "export_options.h"
#include "files.h"
#include "model/error.h"
#include "model/grid.h"
#include "qt_print.h"
#include "table_builder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#if defined(__linux__)
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

// Formats the cells as row 0 of a one-row grid. FormatCommaText adds no line end, so the expected
// texts have none.
std::string CommaText(const QStringList& cells)
{
    std::string out;
    FormatCommaText(MakeTable({cells}), 0, out);
    return out;
}

// A table of a header and `dataRows` rows d1, d2, ...
Grid Numbered(int dataRows)
{
    // Grid takes columns before rows, and so does SetCells. With `dataRows` 0 only the header is
    // left.
    Grid g(1, dataRows + 1);
    g.SetCells(0, 0, u"h"_s);
    for (int r = 1; r <= dataRows; ++r) {
        g.SetCells(0, r, u"d%1"_s.arg(r));
    }
    return g;
}

QStringList SplitFiles(const QString& folder)
{
    // The pattern ends in .csv, so a name such as export_split4.csv.bak is not listed, nor is a
    // folder that carries a part's name.
    return QDir(folder).entryList({u"export_split*.csv"_s}, QDir::Files, QDir::Name);
}

// The data lines of a split file, after checking its mark and header.
QStringList DataLines(const QString& path)
{
    const QByteArray bytes = ReadAll(path);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFh\r\n")) << path.toStdString();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // The first 6 bytes are the mark (3), the header h (1) and CR LF (2). As the text ends in CR
    // LF, the split yields an empty last piece, which is dropped: "d5\r\nd6\r\n" gives d5, d6 and
    // "", and two lines remain.
    QStringList lines = QString::fromUtf8(bytes.mid(6)).split(u"\r\n"_s);
    lines.removeLast();
    return lines;
}

} // namespace

TEST(CommaText, QuotesWhatNeedsIt)
{
    struct Case {
        QStringList cells;
        std::string text;
    };
    // Semicolon and bar need no quotes, as only the comma separates here. Empty cells stay bare
    // between commas, but a row of a single empty cell is written as two quotes, which keeps it
    // apart from an empty line.
    const Case cases[] = {
        {{u"a b"_s}, "\"a b\""},
        {{u"e\"f"_s}, "\"e\"\"f\""},
        {{u"x,y"_s}, "\"x,y\""},
        {{u"x;y"_s, u"x|y"_s}, "x;y,x|y"},
        {{u"a"_s, u""_s, u"b"_s}, "a,,b"},
        {{u""_s, u""_s, u""_s}, ",,"},
        {{u""_s}, "\"\""},
        {{u" "_s}, "\" \""},
        {{u"Name (1)"_s}, "\"Name (1)\""},
        {{u"a\tb"_s, u"z\r\ny"_s}, "\"a\tb\",\"z\r\ny\""},
        {{u"\u00A0x\u007F"_s}, "\xC2\xA0x\x7F"}, // from U+007F up: no quotes
        {{u"Tür"_s, u"😀"_s}, "T\xC3\xBCr,\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommaText(c.cells), c.text);
    }
}

TEST(CommaText, QuotesACellWhateverItsLengthAndWhereTheCharacterStands)
{
    // Cells are looked at several bytes at a time: a character that needs
    // quotes must count at every place, and bytes above 0x7F never do.
    for (std::size_t length = 1; length <= 40; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (const char special : {' ', '\t', '\x01', '"', ',', '\x7F', '\xC3'}) {
                std::string cell(length, 'a');
                cell[at] = special;
                Grid g(2, 1);
                g.SetCellUtf8(0, 0, cell);
                // A plain second cell shows that the text goes on at the right place after the
                // first one.
                g.SetCellUtf8(1, 0, "z");
                std::string expected = cell;
                // 0x7F and 0xC3 leave the cell bare. Of the others only the quote itself changes
                // inside: a"a becomes "a""a", while a,a is merely wrapped.
                if (special != '\x7F' && special != '\xC3') {
                    expected =
                        special == '"' ? cell.substr(0, at) + "\"\"" + cell.substr(at + 1) : cell;
                    expected = '"' + expected + '"';
                }
                std::string out;
                FormatCommaText(g, 0, out);
                EXPECT_EQ(out, expected + ",z")
                    << "length " << length << " at " << at << " byte " << static_cast<int>(special);
            }
        }
    }
}

TEST(CommaText, RowsOverSeveralBlocksEachEndWithCrLf)
{
    // 1024 rows make a block of the store; cells of every length, empty ones
    // among them, a character that needs quotes now and then, anywhere in a
    // cell. Compared with the rule written plainly.
    Grid g(3, 2100);
    const std::string pool = "abcdefghij0123456789.;-/\xC3\xA4";
    // A fixed seed gives the same cells on each run, so a failure can be repeated. The unsigned
    // product wraps without undefined behaviour, and the shift drops the low bits, which vary
    // least in such a generator.
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 8; };
    for (int r = 0; r < g.RowCount(); ++r) {
        for (int c = 0; c < g.ColCount(); ++c) {
            // Lengths run from 0 to 40, so empty cells occur too.
            std::string cell(next() % 41, 'x');
            for (char& ch : cell) {
                const std::uint32_t pick = next() % 200;
                // Of 200 picks, 0 and 1 give a space, 2 a quote and 3 a comma, so about one
                // character in fifty forces quotes. The pool is drawn from byte by byte, so the
                // two bytes of its last letter can turn up alone; the formatter must pass them
                // through unchanged.
                ch = pick < 2 ? ' ' : pick < 3 ? '"' : pick < 4 ? ',' : pool[pick % pool.size()];
            }
            g.SetCellUtf8(c, r, cell);
        }
    }
    // The rule one byte at a time: 0x01 to 0x20, quote and comma need quotes. Where char is
    // signed, bytes above 0x7F are negative and fail the first comparison; where it is unsigned,
    // they fail the second. A lone empty cell needs no special case here, since the grid has three
    // columns.
    const auto plainly = [](std::string_view cell) {
        const bool quote = std::any_of(cell.begin(), cell.end(), [](char ch) {
            return (ch >= 0x01 && ch <= 0x20) || ch == '"' || ch == ',';
        });
        if (!quote) {
            return std::string(cell);
        }
        std::string out = "\"";
        for (const char ch : cell) {
            out += ch == '"' ? "\"\"" : std::string(1, ch);
        }
        return out + '"';
    };
    std::string expected;
    // The 1050 rows touch three blocks: 24 rows up to 1023, the full block from 1024 to 2047, and
    // rows 2048 and 2049. Both ends thus lie inside a block.
    for (int r = 1000; r < 2050; ++r) {
        for (int c = 0; c < g.ColCount(); ++c) {
            if (c > 0) {
                expected += ',';
            }
            expected += plainly(g.CellUtf8(c, r));
        }
        expected += "\r\n";
    }
    RowText out;
    // Text already in the buffer must survive, and the row ends must count it.
    out.Append("before");
    std::vector<std::size_t> ends;
    FormatCommaRows(g, 1000, 2050, out, &ends);
    EXPECT_EQ(out.View(), "before" + expected);
    ASSERT_EQ(ends.size(), 1050U);
    // Each end is the offset just past a row's CR LF, measured from the start of the buffer and so
    // including "before". No cell holds a CR or LF, so the first pair found closes row 1000.
    EXPECT_EQ(ends.front(), out.View().find("\r\n") + 2);
    EXPECT_EQ(ends.back(), out.size());
}

// The most a block can grow: cells of nothing but quotes, each doubled, and
// empty cells beside them, written after what the text held before.
TEST(CommaText, ABlockOfQuotesOnlyTakesTwiceItsCells)
{
    // Column 1 is never set and stays empty. 1100 rows also cross the border of a block at 1024.
    Grid g(3, 1100);
    for (int r = 0; r < g.RowCount(); ++r) {
        g.SetCellUtf8(0, r, std::string(static_cast<std::size_t>(r % 70), '"'));
        g.SetCellUtf8(2, r, "\"");
    }
    RowText out;
    out.Append(std::string(5000, 'x'));
    FormatCommaRows(g, 0, g.RowCount(), out);
    std::string expected(5000, 'x');
    // A row with r % 70 = 2 starts with 6 quotes: one opening, two doubled, one closing. Then come
    // the two commas around the empty cell and four quotes for the single one. Where r % 70 is 0
    // the first cell is empty and the line starts with the commas.
    for (int r = 0; r < g.RowCount(); ++r) {
        const auto quotes = static_cast<std::size_t>(r % 70);
        expected += (quotes == 0 ? std::string() : '"' + std::string(2 * quotes, '"') + '"') +
                    ",,\"\"\"\"\r\n";
    }
    EXPECT_EQ(out.View(), expected);
}

TEST(Export, ExactBytesAndNotice)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"export"_s); // missing: made by the export
    const Grid table = MakeTable({{u"Nr"_s, u"Name"_s}, {u"1"_s, u"Tür"_s}, {u"2"_s, u"Ā 中"_s}});
    const std::optional<ExportResult> result = ExportTable(table, ExportTo(folder));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->file, QDir(folder).filePath(u"export.csv"_s));
    // The last cell is quoted because of its space; the letters outside ASCII alone would not need
    // it.
    EXPECT_EQ(ReadAll(result->file),
              QByteArray("\xEF\xBB\xBFNr,Name\r\n1,T\xC3\xBCr\r\n2,\"\xC4\x80 \xE4\xB8\xAD\"\r\n"));
    EXPECT_EQ(result->splitFiles, 0);
    EXPECT_TRUE(SplitFiles(folder).isEmpty());
    EXPECT_EQ(ExportNotice(u"/opt/t/export/export.csv"_s),
              u"Datei unter :%1  gespeichert ..."_s.arg(
                  QDir::toNativeSeparators(u"/opt/t/export/export.csv"_s)));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{u"export.csv"_s});
}

// A split export leaves exactly its own parts in the folder: parts of an
// earlier, longer export go, other files stay, and an export without split
// removes none.
TEST(Export, TheFolderHoldsExactlyThisExportsParts)
{
    QTemporaryDir dir;
    // Wider than SplitFiles: without .csv in the pattern the .bak file is listed too.
    const auto parts = [&] {
        return QDir(dir.path()).entryList({u"export_split*"_s}, QDir::Files, QDir::Name);
    };
    // Three files the export must not take for its own: a part's name with a further ending, an
    // unrelated name, and a number with a leading zero.
    WriteFile(dir.filePath(u"export_split4.csv.bak"_s), "Sicherung");
    WriteFile(dir.filePath(u"notes.csv"_s), "Notizen");
    WriteFile(dir.filePath(u"export_split07.csv"_s), "kein Teil dieses Programms");

    // A size counts the header, so 3 leaves two data rows per file and ten rows make five files.
    ASSERT_EQ(ExportTable(Numbered(10), SplitExportTo(dir.path(), u"3"_s))->splitFiles, 5);
    EXPECT_EQ(parts(),
              (QStringList{u"export_split07.csv"_s, u"export_split1.csv"_s, u"export_split2.csv"_s,
                           u"export_split3.csv"_s, u"export_split4.csv"_s,
                           u"export_split4.csv.bak"_s, u"export_split5.csv"_s}));

    // Six rows need three files, so parts 4 and 5 of the export before must go, while
    // export_split07.csv and the .bak file stay.
    const std::optional<ExportResult> three =
        ExportTable(Numbered(6), SplitExportTo(dir.path(), u"3"_s));
    ASSERT_EQ(three->splitFiles, 3);
    EXPECT_TRUE(three->staleParts.isEmpty());
    EXPECT_EQ(SplitNotice(*three), u"Daten gesplittet abgelegt ... 3 Teile"_s);
    EXPECT_EQ(parts(),
              (QStringList{u"export_split07.csv"_s, u"export_split1.csv"_s, u"export_split2.csv"_s,
                           u"export_split3.csv"_s, u"export_split4.csv.bak"_s}));
    EXPECT_EQ(DataLines(dir.filePath(u"export_split3.csv"_s)), (QStringList{u"d5"_s, u"d6"_s}));

    ASSERT_TRUE(ExportTable(Numbered(2), ExportTo(dir.path())));
    EXPECT_EQ(parts().size(), 5); // no split: the parts stay
    EXPECT_EQ(ReadAll(dir.filePath(u"notes.csv"_s)), QByteArray("Notizen"));
    EXPECT_EQ(ReadAll(dir.filePath(u"export_split4.csv.bak"_s)), QByteArray("Sicherung"));

    // A result filled in by hand reaches the wording for one part and for old parts that could not
    // be removed, without having to make a removal fail.
    ExportResult one;
    one.splitFiles = 1;
    one.staleParts = {u"export_split2.csv"_s};
    EXPECT_EQ(
        SplitNotice(one),
        u"Daten gesplittet abgelegt ... 1 Teil; nicht entfernt (von einem früheren Export): export_split2.csv"_s);
}

TEST(Export, SplitSizes)
{
    struct Case {
        QString size;
        int dataRows;
        std::vector<int> perFile;
    };
    // Each file takes size - 1 data rows, but at least one: 1500 splits 3000 rows into 1499, 1499
    // and 2, while 2, 1, 0 and -1 all give one row per file. The last case shows that a leading
    // space and a dollar sign are accepted.
    const Case cases[] = {
        {u"1500"_s, 3000, {1499, 1499, 2}},
        {u"3"_s, 5, {2, 2, 1}},
        {u"1"_s, 3, {1, 1, 1}},
        {u"0"_s, 3, {1, 1, 1}},
        {u"-1"_s, 2, {1, 1}},
        {u"2"_s, 2, {1, 1}},
        {u"50"_s, 4, {4}},
        {u" $10"_s, 9, {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.toStdString());
        QTemporaryDir dir;
        const std::optional<ExportResult> result =
            ExportTable(Numbered(c.dataRows), SplitExportTo(dir.path(), c.size));
        ASSERT_TRUE(result);
        ASSERT_EQ(result->splitFiles, static_cast<int>(c.perFile.size()));
        // Runs on across the files: with each file's line count and first line checked, a row lost
        // or repeated at a border shows up.
        int next = 1;
        for (std::size_t i = 0; i < c.perFile.size(); ++i) {
            const QStringList lines = DataLines(dir.filePath(u"export_split%1.csv"_s.arg(i + 1)));
            ASSERT_EQ(lines.size(), c.perFile[i]);
            EXPECT_EQ(lines.front(), u"d%1"_s.arg(next));
            next += c.perFile[i];
        }
        // No part beyond the expected ones may exist.
        EXPECT_EQ(SplitFiles(dir.path()).size(), static_cast<qsizetype>(c.perFile.size()));
    }
}

// With no data rows the size is not even parsed, so text that is no number raises no error here,
// unlike in the next test.
TEST(Export, HeaderOnlyWritesNoSplitAndReadsNoSize)
{
    QTemporaryDir dir;
    const std::optional<ExportResult> result =
        ExportTable(Numbered(0), SplitExportTo(dir.path(), u"keine Zahl"_s));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->splitFiles, 0);
    EXPECT_TRUE(SplitFiles(dir.path()).isEmpty());
    EXPECT_EQ(ReadAll(result->file), QByteArray("\xEF\xBB\xBFh\r\n"));
}

TEST(Export, ABadSplitSizeFailsAfterExportCsv)
{
    QTemporaryDir dir;
    try {
        (void)ExportTable(Numbered(3), SplitExportTo(dir.path(), u"15oo"_s));
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Message(), u"''15oo'' ist kein gültiger Integer-Wert"_s);
    }
    // export.csv is complete although the call threw: the size is read only after that file has
    // been written.
    EXPECT_EQ(ReadAll(dir.filePath(u"export.csv"_s)),
              QByteArray("\xEF\xBB\xBFh\r\nd1\r\nd2\r\nd3\r\n"));
    EXPECT_TRUE(SplitFiles(dir.path()).isEmpty());
}

TEST(Export, ASplitFileThatCannotBeWrittenStopsTheSplitOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"export_split2.csv"_s)); // a folder where a file goes
    // Size 2 puts one data row in each file: d1 is written, d2 meets the folder, and d3 is not
    // tried.
    try {
        (void)ExportTable(Numbered(5), SplitExportTo(dir.path(), u"2"_s));
        FAIL();
    } catch (const Error& e) {
        // Only the start is compared, as the reason that follows depends on the system.
        EXPECT_TRUE(e.Message().startsWith(u"Datei \"%1\" kann nicht erstellt werden. "_s.arg(
            QDir::toNativeSeparators(dir.filePath(u"export_split2.csv"_s)))))
            << e.Message().toStdString();
    }
    EXPECT_TRUE(ReadAll(dir.filePath(u"export.csv"_s)).endsWith("d5\r\n")); // the new export
    EXPECT_EQ(DataLines(dir.filePath(u"export_split1.csv"_s)), QStringList{u"d1"_s});
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"export_split3.csv"_s)));
    EXPECT_EQ(QDir(dir.path()).entryList({u"*.tmp"_s}, QDir::Files), QStringList());
}

TEST(Export, CancelLeavesThePreviousFiles)
{
    QTemporaryDir dir;
    // The literal is split because a hex escape takes all hex digits that follow: written in one
    // piece, the "a" of "alt" would be read as part of \xBF.
    const QByteArray before("\xEF\xBB\xBF"
                            "alt\r\n");
    WriteFile(dir.filePath(u"export.csv"_s), before);
    WriteFile(dir.filePath(u"export_split1.csv"_s), before);
    ExportOptions options = SplitExportTo(dir.path(), u"3"_s);
    // Returning false asks the export to stop. The table is large enough for the progress to pass
    // 8192 before the end; with a small one the export would simply finish.
    options.progress = [](qint64 done, qint64) { return done < 8192; };
    // A cancel is reported as an empty result, not as an Error.
    EXPECT_FALSE(ExportTable(Numbered(20000), options).has_value());
    EXPECT_EQ(ReadAll(dir.filePath(u"export.csv"_s)), before);
    EXPECT_EQ(ReadAll(dir.filePath(u"export_split1.csv"_s)), before);
    EXPECT_EQ(SplitFiles(dir.path()), QStringList{u"export_split1.csv"_s});
    EXPECT_EQ(QDir(dir.path()).entryList({u"*.tmp"_s}, QDir::Files), QStringList());
}

// The blocks come to the caller in order, every line once, with what the
// work beside the formatting left on the formatting threads; a failure there
// is raised on the caller and the rest is not taken.
TEST(Export, FormattedBlocksComeInOrderAndAFailureBesideIsRaised)
{
    const Grid table = Numbered(50000);
    int lines = 0;
    // Runs on the formatting threads and gives each line its block's first row as a mark, so the
    // receiver can tell that the marks belong to the block it was handed.
    const auto beside = [](LineBlock& block) {
        block.marks.assign(static_cast<std::size_t>(block.Count()), block.first);
    };
    ASSERT_TRUE(FormatExportRows(
        table, false, {},
        [&](const LineBlock& block) {
            // A failed ASSERT leaves only this callback, not the test; the count after the call
            // shows whether lines were missed.
            ASSERT_EQ(block.first, lines);
            for (int i = 0; i < block.Count(); ++i) {
                const std::string expected =
                    lines == 0 ? std::string("h\r\n") : "d" + std::to_string(lines) + "\r\n";
                ASSERT_EQ(block.Line(i), expected);
                ASSERT_EQ(block.marks[static_cast<std::size_t>(i)],
                          static_cast<std::uint64_t>(block.first));
                ++lines;
            }
        },
        beside));
    // 50000 data rows and the header.
    EXPECT_EQ(lines, 50001);

    // The row after the last block handed over.
    int taken = 0;
    try {
        (void)FormatExportRows(
            table, false, {}, [&](const LineBlock& block) { taken = block.first + block.Count(); },
            [](LineBlock& block) {
                // True for exactly one block, the one that holds row 30000.
                if (block.first <= 30000 && 30000 < block.first + block.Count()) {
                    throw std::runtime_error("beside failed");
                }
            });
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "beside failed");
    }
    // Blocks arrive in order and the failing one is never handed over, so the last one taken ends
    // at or before row 30000. How many came before it depends on the threads and is not checked.
    EXPECT_LE(taken, 30000);
}

TEST(Export, ExportCsvReplacedByAFolderFailsWithThePath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"export.csv"_s));
    try {
        (void)ExportTable(Numbered(2), ExportTo(dir.path()));
        FAIL();
    } catch (const Error& e) {
        // The rename into place fails; Windows calls it a denied access.
#if defined(_WIN32)
        const QString reason = u"Zugriff verweigert"_s;
#else
        const QString reason = u"Der Pfad ist ein Verzeichnis"_s;
#endif
        EXPECT_EQ(e.Message(),
                  u"Datei \"%1\" kann nicht erstellt werden. %2"_s.arg(
                      QDir::toNativeSeparators(dir.filePath(u"export.csv"_s)), reason));
    }
    EXPECT_TRUE(QFileInfo(dir.filePath(u"export.csv"_s)).isDir());
    // The finished temporary file must be removed when it cannot be moved into place.
    EXPECT_EQ(QDir(dir.path()).entryList({u"*.tmp"_s}, QDir::Files), QStringList());
}

#if defined(__linux__)
// A folder the user may not write to. Root may write anywhere, so as root
// the export runs in a child process that has given up its rights.
TEST(Export, AFolderThatCannotBeWrittenKeepsThePreviousExport)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"export"_s);
    ASSERT_TRUE(QDir().mkdir(folder));
    const QByteArray before("\xEF\xBB\xBFvorher\r\n");
    WriteFile(QDir(folder).filePath(u"export.csv"_s), before);
    // A temporary folder is open to its owner alone. The child, running as another user, needs the
    // right to pass through it to reach the export folder; otherwise it would fail for the wrong
    // reason.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner |
                                          QFile::ReadOther | QFile::ExeOther);
    // The owner loses the write right too, which is what makes the export fail when the test does
    // not run as root.
    QFile::setPermissions(folder,
                          QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);

    // Answers with a number because a failed expectation in the child would not reach the parent's
    // test result: 0 is the expected error, 1 no error and 2 another message. The child adds 3 for
    // rights it could not give up.
    const auto exportAndCheck = [&]() -> int {
        try {
            (void)ExportTable(Numbered(3), ExportTo(folder));
            return 1; // the export should have failed
        } catch (const Error& e) {
            const QString expected = u"Datei \"%1\" kann nicht erstellt werden. "_s.arg(
                QDir(folder).filePath(u"export.csv"_s));
            return e.Message().startsWith(expected) ? 0 : 2;
        }
    };
    int outcome = 0;
    if (geteuid() == 0) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group must go first: once the user id is no longer root's, the process may not
            // change its group.
            if (setgid(65534) != 0 || setuid(65534) != 0) {
                _exit(3);
            }
            // _exit skips destructors and exit handlers. With a normal exit the child could run
            // clean-up that belongs to the parent and write its buffered output a second time.
            _exit(exportAndCheck());
        }
        int status = 0;
        waitpid(child, &status, 0);
        // False if a signal ended the child; there is no exit code to read then.
        ASSERT_TRUE(WIFEXITED(status));
        outcome = WEXITSTATUS(status);
    } else {
        outcome = exportAndCheck();
    }
    // Gives the write right back so that the temporary folder can be emptied and removed at the
    // end.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(ReadAll(QDir(folder).filePath(u"export.csv"_s)), before);
}
#else
TEST(Export, AFolderThatCannotBeWrittenKeepsThePreviousExport)
{
    // On Windows a folder's rights are an access list, which Wine does not
    // enforce; a file held open by another program is tested instead.
    GTEST_SKIP() << "Linux only: takes the write right of a folder away (chmod, setuid)";
}
#endif
