// The load on several cores gives the table the load record after record
// gives, cell for cell, with the same separator, column count, reading and
// warnings; whatever the pieces the batches are cut into.

#include "csv/chunk_reader.h"
#include "csv/csv_import.h"
#include "grid_text.h"
#include "model/error.h"
#include "qt_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

// What a load gave, in a form to compare.
struct Loaded {
    std::vector<std::vector<std::string>> cells;
    char separator = 0;
    int columnCount = 0;
    QString readAs;
    QStringList warnings;
    QString error; // the message when the load refused the file
    bool cancelled = false;

    bool operator==(const Loaded&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Loaded& loaded)
{
    out << loaded.cells.size() << " rows, separator '" << loaded.separator << "', "
        << loaded.columnCount << " columns, " << loaded.readAs.toStdString() << ", "
        << loaded.warnings.size() << " warnings";
    if (!loaded.error.isEmpty()) {
        out << ", error " << loaded.error.toStdString();
    }
    return out;
}

// What `load` gives.
Loaded LoadedBy(const std::function<std::optional<ImportResult>()>& load)
{
    Loaded loaded;
    try {
        const std::optional<ImportResult> result = load();
        if (!result) {
            loaded.cancelled = true;
            return loaded;
        }
        const Grid& table = result->table;
        for (int r = 0; r < table.RowCount(); ++r) {
            std::vector<std::string>& row = loaded.cells.emplace_back();
            for (int c = 0; c < table.ColCount(); ++c) {
                row.emplace_back(table.CellUtf8(c, r));
            }
        }
        loaded.separator = result->separator;
        loaded.columnCount = result->columnCount;
        loaded.readAs = result->readAs;
        for (const ImportResult::QuoteWarning& warning : result->quoteWarnings) {
            loaded.warnings.append(QuoteWarningLine(warning));
        }
        for (const ImportResult::QuoteWarning& warning : result->byteWarnings) {
            loaded.warnings.append(QuoteWarningLine(warning));
        }
    } catch (const Error& e) {
        loaded.error = e.Message();
    }
    return loaded;
}

Loaded LoadWith(std::string_view bytes, ImportOptions options, int threads)
{
    options.threads = threads;
    return LoadedBy([&] { return ImportCsvBytes(bytes, options, u"liste.csv"_s); });
}

// Loads `bytes` record after record and on 2, 3 and 8 cores, in pieces of
// every size in `chunks`, and expects the same each time; answers the load
// record after record.
Loaded ExpectSameOnAllCores(std::string_view bytes, const std::vector<std::size_t>& chunks,
                            ImportOptions options = {})
{
    const Loaded serial = LoadWith(bytes, options, 1);
    for (const std::size_t chunk : chunks) {
        // A big file in pieces of a few bytes takes long and tells no more.
        options.chunkBytes = std::max(chunk, bytes.size() / 256);
        for (const int threads : {2, 3, 8}) {
            const Loaded parallel = LoadWith(bytes, options, threads);
            EXPECT_EQ(parallel, serial) << "chunk " << chunk << ", " << threads << " threads";
            if (parallel != serial) {
                return serial; // one failure tells enough
            }
        }
    }
    return serial;
}

std::string ReadFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = file.readAll();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

} // namespace

// The sample, and every input the load fuzzer keeps (its first byte chooses
// the options there, as here).
TEST(ParallelLoad, FeedsOfTheTestsGiveTheSerialTable)
{
    const Loaded sample =
        ExpectSameOnAllCores(ReadFile(QStringLiteral(TABULON_SAMPLES "/produkte.csv")),
                             {16, 100, 4096, std::size_t{8} << 20});
    EXPECT_EQ(sample.cells.size(), 41U);

    int inputs = 0;
    for (const char* folder : {"/corpus", "/regressions"}) {
        const QDir dir(QStringLiteral(TABULON_FUZZ) + QLatin1StringView(folder));
        for (const QString& name : dir.entryList(QDir::Files)) {
            const std::string input = ReadFile(dir.filePath(name));
            if (input.empty()) {
                continue;
            }
            const auto first = static_cast<unsigned char>(input[0]);
            ImportOptions options;
            options.readAs = (first & 1) != 0   ? ReadAs::Utf8
                             : (first & 2) != 0 ? ReadAs::Automatic
                                                : ReadAs::Ansi;
            options.separator = "|;,"[first % 3];
            SCOPED_TRACE(name.toStdString());
            ExpectSameOnAllCores(std::string_view(input).substr(1), {4, 7, 64, 1000}, options);
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 5);
}

// Records of every kind, shifted byte by byte against pieces of 8 bytes: a
// piece begins inside each of them (inside a quoted field with line breaks,
// after a quote in an unquoted field, between CR and LF, in an empty line).
TEST(ParallelLoad, RecordsCutByPiecesAtEveryByte)
{
    const std::string records = "1;\"a\r\nb;c\r\nd\";9,99\r\n"
                                "\r\n"
                                "2;x\"y;\"z\"\"\"\n"
                                "3;\"q\"r;s\r"
                                "4;\"\";\"\n\"\n"
                                "5;\"T\xC3\xBCr\";;\r\n";
    for (std::size_t shift = 0; shift < 24; ++shift) {
        const std::string feed = "Nr;Name;Preis\r\n0;" + std::string(shift, 'p') + ";0\r\n" +
                                 records + records + "6;ende;6";
        SCOPED_TRACE(shift);
        const Loaded serial = ExpectSameOnAllCores(feed, {4, 9, 32, 33});
        ASSERT_EQ(serial.cells.size(), 13U);
        // As the quote rule reads them; "3" has a fourth field.
        using Row = std::vector<std::string>;
        EXPECT_EQ(serial.cells[0], (Row{"Nr (0)", "Name (1)", "Preis (2)", " (3)"}));
        EXPECT_EQ(serial.cells[2], (Row{"1", "a\r\nb;c\r\nd", "9,99", ""}));
        EXPECT_EQ(serial.cells[3], (Row{"2", "x\"y", "z\"", ""}));
        EXPECT_EQ(serial.cells[4], (Row{"3", "q", "r", "s"}));
        EXPECT_EQ(serial.cells[5], (Row{"4", "", "\n", ""}));
        EXPECT_EQ(serial.cells[6], (Row{"5", "T\xC3\xBCr", "", ""}));
        EXPECT_EQ(serial.cells[12], (Row{"6", "ende", "6", ""}));
    }
}

// A quoted field far longer than a piece, whose lines look like records:
// pieces that begin inside it are read again from where it ends.
TEST(ParallelLoad, AQuotedFieldLongerThanAPiece)
{
    std::string inside;
    for (int line = 0; line < 400; ++line) {
        inside += std::to_string(line) + ";Zeile;\"\"wie ein Datensatz\"\"\r\n";
    }
    const std::string feed =
        "Nr;Text;Preis\r\n1;kurz;1\r\n2;\"" + inside + "\";2\r\n3;auch kurz;3\r\n";
    const Loaded serial = ExpectSameOnAllCores(feed, {16, 64, 1000});
    ASSERT_EQ(serial.cells.size(), 4U);
    std::string unquoted = inside;
    for (std::size_t at = 0; (at = unquoted.find("\"\"", at)) != std::string::npos; ++at) {
        unquoted.erase(at, 1);
    }
    EXPECT_EQ(serial.cells[2][1], unquoted);
    EXPECT_EQ(serial.cells[3], (std::vector<std::string>{"3", "auch kurz", "3"}));
}

TEST(ParallelLoad, SmallFilesAndLineEnds)
{
    const std::vector<std::string> feeds = {
        "",
        "\r\n\n\r",
        "Nr;Name",
        "Nr;Name\r\n",
        "\xEF\xBB\xBF",
        "\xEF\xBB\xBFNr;Name\r\n1;T\xC3\xBCr",
        "Nr;Name\r1;a\r2;b\r",
        "Nr;Name\n1;a\n2;b\n",
        "Nr;Name\r\n1;a\r\n2;b\r\n",
        "Nr;Name\r\n1;a\n2;b\r3;c",
        "\"Nr\r\n;Name\";\"offen\r\n1;2",
        std::string("\xFF\xFE"
                    "N\0r\0;\0A\0\r\0\n\0"
                    "1\0;\0\xFC\0",
                    20), // UTF-16
    };
    for (const std::string& feed : feeds) {
        SCOPED_TRACE(feed);
        ExpectSameOnAllCores(feed, {1, 2, 3, 5, 8, std::size_t{8} << 20});
    }
}

// Tens of thousands of records in batches of a few blocks: whole blocks, the
// records behind the last block read again with the next batch, short and
// long records, a column that only a late record opens.
TEST(ParallelLoad, ManyRecordsInManyBatches)
{
    std::mt19937 rng(7);
    const char* words[] = {"a", "Tür", "\"\"", ";", " ", "x\r\ny", "12,50", "\xFC"};
    std::string feed = "h0;h1;h2;h3;h4\r\n";
    for (int r = 0; r < 40000; ++r) {
        const int fields = r == 31000 ? 9 : 1 + static_cast<int>(rng() % 6);
        for (int c = 0; c < fields; ++c) {
            std::string cell;
            for (int k = static_cast<int>(rng() % 3); k > 0; --k) {
                cell += words[rng() % std::size(words)];
            }
            feed += (c ? ";\"" : "\"") + cell + "\"";
        }
        feed += "\r\n";
    }
    for (const ReadAs readAs : {ReadAs::Automatic, ReadAs::Ansi}) {
        ImportOptions options;
        options.readAs = readAs;
        const Loaded serial = ExpectSameOnAllCores(feed, {4096, 1 << 20}, options);
        ASSERT_EQ(serial.cells.size(), 40001U);
        EXPECT_EQ(serial.cells[0].size(), 9U);
        EXPECT_EQ(serial.cells[0][8], " (8)");
    }
}

// A UTF-8 feed with stray bytes of a Windows program: UTF-8 on every core,
// each stray byte the Windows-1252 letter it is and its cell named alike,
// also in a quoted field with a doubled quote.
TEST(ParallelLoad, StrayBytesInAUtf8FeedAreNamedAlike)
{
    std::string feed = "Nr;Name;Text\r\n";
    for (int r = 0; r < 3000; ++r) {
        feed +=
            std::to_string(r) + ";T\xC3\xBCr;" + (r % 700 == 5 ? "lang \x96 kurz" : "gut") + "\r\n";
    }
    feed += "9;\"a\"\"\x96\";x\r\n";
    const Loaded serial = ExpectSameOnAllCores(feed, {64, 4096});
    EXPECT_EQ(serial.readAs, u"UTF-8"_s);
    EXPECT_EQ(serial.cells[6][2], "lang \xE2\x80\x93 kurz");
    EXPECT_EQ(serial.cells.back()[1], "a\"\xE2\x80\x93");
    // five named, one counted in the last
    ASSERT_EQ(serial.warnings.size(), 5);
    EXPECT_TRUE(serial.warnings.back().endsWith(u"(Und 1 weitere Stellen dieser Art.)"_s));
    EXPECT_EQ(serial.warnings.front(), u"Zeile 6, Spalte 2: das Byte 0x96 ist kein UTF-8; gelesen "
                                       "als Windows-1252: \u201E\u2013\u201C. Bitte die Zelle "
                                       "prüfen."_s);
}

// An old Windows feed is told by its first bytes that are no UTF-8, however
// the load cuts it: a pair that happens to be valid UTF-8 ("Ã©") among them,
// and many valid pairs later, change nothing.
TEST(ParallelLoad, AWindowsFeedIsToldWithinItsFirstLines)
{
    std::string feed = "Nr;Name\r\n0;Caf\xC3\xA9\r\n";
    for (int r = 1; r <= 20; ++r) {
        feed += std::to_string(r) + ";K\xE4se\r\n";
    }
    for (int r = 0; r < 3000; ++r) {
        feed += "9;\xC3\xBC\xC3\xBC\r\n";
    }
    const Loaded serial = ExpectSameOnAllCores(feed, {16, 64, 4096});
    EXPECT_EQ(serial.readAs, u"Windows-1252"_s);
    EXPECT_EQ(serial.cells[2][1], "K\xC3\xA4se");
    EXPECT_TRUE(serial.warnings.isEmpty());
}

// Whether the file is UTF-8 is told by its last bytes as well as its first.
TEST(ParallelLoad, BrokenUtf8LateInTheFileReadsAllOfItAsWindows1252)
{
    std::string feed = "Nr;Name\r\n1;T\xC3\xBCr\r\n";
    for (int r = 0; r < 3000; ++r) {
        feed += std::to_string(r) + ";Tisch\r\n";
    }
    feed += "9;K\xFC"
            "che\r\n";
    const Loaded serial = ExpectSameOnAllCores(feed, {64, 4096});
    EXPECT_EQ(serial.readAs, u"Windows-1252"_s);
    EXPECT_EQ(serial.cells[1][1], "T\xC3\x83\xC2\xBCr");
    EXPECT_EQ(serial.cells.back()[1], "K\xC3\xBC"
                                      "che");
}

TEST(ParallelLoad, RefusedFilesAndWarningsLateInTheFile)
{
    std::string filler;
    for (int r = 0; r < 5000; ++r) {
        filler += std::to_string(r) + ";B;3;c\r\n";
    }
    // A quote that swallows rows, and one never closed, after many records:
    // the same warnings at the same rows.
    const Loaded warned =
        ExpectSameOnAllCores("Nr;Name;Preis;Bild\r\n" + filler +
                                 "2;\"B;2;b\r\n3;C;3;c\r\n5;E\";5;e\r\n" + filler + "7;\"G;7;g\r\n",
                             {256, 8192});
    ASSERT_EQ(warned.warnings.size(), 2U);
    EXPECT_TRUE(warned.warnings[0].startsWith(u"Zeile 5001, Spalte 1: "_s))
        << warned.warnings[0].toStdString();

    // Too many columns and NUL bytes far behind the start.
    const Loaded wide = ExpectSameOnAllCores("a;b\r\n" + filler + std::string(70000, ';') + "\r\n",
                                             {4096, 1 << 20});
    EXPECT_TRUE(wide.error.contains(u"mehr als 65536 Spalten"_s)) << wide.error.toStdString();
    const Loaded nul =
        ExpectSameOnAllCores("a;b\r\n" + filler + std::string("1;\0\r\n", 5), {4096, 1 << 20});
    EXPECT_TRUE(nul.error.contains(u"Nullbytes"_s)) << nul.error.toStdString();
}

// A cancel between two batches gives nothing, and the cores stop.
TEST(ParallelLoad, CancelInTheMiddle)
{
    std::string feed = "Nr;Name\r\n";
    for (int r = 0; r < 20000; ++r) {
        feed += std::to_string(r) + ";\"Name\r\nmit Zeilen\"\r\n";
    }
    ImportOptions options;
    options.chunkBytes = 4096;
    options.threads = 4;
    int calls = 0;
    qint64 last = 0;
    options.progress = [&](qint64 done, qint64 total) {
        EXPECT_EQ(total, static_cast<qint64>(feed.size()));
        EXPECT_GE(done, last); // it only moves on
        last = done;
        return ++calls < 5;
    };
    EXPECT_FALSE(ImportCsvBytes(feed, options).has_value());
    EXPECT_EQ(calls, 5);
    EXPECT_LT(last, static_cast<qint64>(feed.size()) / 2); // stopped in the middle
}

// A plain file is read in parts side by side, each from its own place.
TEST(ParallelLoad, AFileReadInPartsSideBySide)
{
    std::string feed = "Nr;Name;Text\r\n";
    for (int r = 0; feed.size() < (std::size_t{12} << 20); ++r) {
        feed +=
            std::to_string(r) + ";T\xC3\xBCr " + std::to_string(r * 7) + ";\"zwei\r\nZeilen\"\r\n";
    }
    QTemporaryDir dir;
    QFile file(dir.filePath(u"gross.csv"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(feed.data(), static_cast<qint64>(feed.size()));
    file.close();
    const Loaded serial = LoadWith(feed, {}, 1);
    for (const std::size_t chunk : {std::size_t{2} << 20, std::size_t{8} << 20}) {
        ImportOptions options;
        options.chunkBytes = chunk;
        options.threads = 8;
        const std::optional<ImportResult> loaded = ImportCsvFile(file.fileName(), options);
        ASSERT_TRUE(loaded);
        ASSERT_EQ(loaded->table.RowCount(), static_cast<int>(serial.cells.size()));
        for (int r = 0; r < loaded->table.RowCount(); r += 997) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(loaded->table.CellUtf8(c, r),
                          serial.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])
                    << "row " << r;
            }
        }
        EXPECT_EQ(loaded->table.CellUtf8(2, loaded->table.RowCount() - 1), "zwei\r\nZeilen");
    }
}

namespace {

// A packed feed as the load sees it: its bytes come a few hundred at a time
// (as they are unpacked), and a damaged one fails after `failAt` bytes.
class UnpackedBytes {
public:
    explicit UnpackedBytes(std::string bytes, std::size_t failAt = std::string::npos)
        : m_bytes(std::move(bytes)), m_failAt(failAt)
    {
        m_source.read = [this](ReadBuffer& buffer, std::size_t max) {
            ++m_reads;
            m_elsewhere = m_elsewhere || std::this_thread::get_id() != m_made;
            if (m_at >= m_failAt) {
                throw Error(u"Datei liste.csv.gz ist beschädigt oder unvollständig"_s);
            }
            const std::size_t n =
                std::min({max, std::size_t{777}, m_bytes.size() - m_at, m_failAt - m_at});
            std::copy_n(m_bytes.data() + m_at, n, buffer.Reserve(n));
            buffer.Grow(n);
            m_at += n;
            return n;
        };
        m_source.rewind = [this] {
            m_at = 0;
            ++m_rewinds;
        };
        m_source.position = [this] { return static_cast<qint64>(m_at / 2); }; // packed: half
        m_source.totalBytes = static_cast<qint64>(m_bytes.size() / 2);
        m_source.name = u"liste.csv.gz"_s;
        m_source.unpacks = true;
    }

    [[nodiscard]] const ByteSource& Source() const noexcept { return m_source; }
    [[nodiscard]] int Reads() const noexcept { return m_reads; }
    [[nodiscard]] int Rewinds() const noexcept { return m_rewinds; }
    // Whether a thread other than the one that made it read the source.
    [[nodiscard]] bool ReadElsewhere() const noexcept { return m_elsewhere; }

private:
    std::string m_bytes;
    std::size_t m_failAt;
    std::size_t m_at = 0;
    std::atomic<int> m_reads = 0;
    int m_rewinds = 0;
    std::thread::id m_made = std::this_thread::get_id();
    std::atomic<bool> m_elsewhere = false;
    ByteSource m_source;
};

Loaded LoadUnpacked(const UnpackedBytes& feed, ImportOptions options, int threads)
{
    options.threads = threads;
    return LoadedBy([&] { return ImportCsvSource(feed.Source(), options); });
}

} // namespace

// A packed feed is unpacked ahead on a thread of its own while the cores
// read what came before: the same table, the same reading again from the
// start when late bytes show it is no UTF-8 (more bytes that are no UTF-8
// than sequences that are), the same failure where the bytes end.
TEST(ParallelLoad, APackedFeedReadAhead)
{
    std::string feed = "Nr;Name;Text\r\n";
    for (int r = 0; r < 6000; ++r) {
        feed += std::to_string(r) + ";T\xC3\xBCr;\"zwei\r\nZeilen\"\r\n";
    }
    // Late, and with much behind it that is unpacked ahead already.
    std::string late = feed;
    for (int r = 0; r < 7000; ++r) {
        late += "9;K\xFC"
                "che;x\r\n";
    }
    ImportOptions options;
    options.chunkBytes = 4096;
    for (const std::string& bytes : {feed, late}) {
        UnpackedBytes serialFeed(bytes);
        const Loaded serial = LoadUnpacked(serialFeed, options, 1);
        ASSERT_TRUE(serial.error.isEmpty()) << serial.error.toStdString();
        ASSERT_EQ(serial.cells.size(), bytes == late ? 13001U : 6001U);
        for (const int threads : {2, 3, 8}) {
            UnpackedBytes packed(bytes);
            EXPECT_EQ(LoadUnpacked(packed, options, threads), serial) << threads << " threads";
            EXPECT_EQ(packed.Rewinds(), serialFeed.Rewinds());
            EXPECT_TRUE(packed.ReadElsewhere()); // unpacked ahead
        }
        EXPECT_FALSE(serialFeed.ReadElsewhere());
    }
    EXPECT_EQ(LoadWith(late, options, 1).readAs, u"Windows-1252"_s);

    // Damaged after some 100 KB: the same message; and a cancel stops the
    // unpacking (nothing is read after the load came back).
    const Loaded damaged = LoadUnpacked(UnpackedBytes(feed, 100000), options, 1);
    EXPECT_TRUE(damaged.error.contains(u"beschädigt"_s)) << damaged.error.toStdString();
    EXPECT_EQ(LoadUnpacked(UnpackedBytes(feed, 100000), options, 4), damaged);

    UnpackedBytes cancelled(feed);
    int calls = 0;
    qint64 last = 0;
    options.progress = [&](qint64 done, qint64 total) {
        EXPECT_EQ(total, static_cast<qint64>(feed.size() / 2));
        EXPECT_GE(done, last);
        EXPECT_LE(done, total);
        last = done;
        return ++calls < 3;
    };
    EXPECT_TRUE(LoadUnpacked(cancelled, options, 4).cancelled);
    const int reads = cancelled.Reads();
    EXPECT_LT(last, static_cast<qint64>(feed.size() / 4)); // stopped in the first half
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(cancelled.Reads(), reads);
}
