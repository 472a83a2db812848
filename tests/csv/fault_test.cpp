// Bad files and failing writes: a clear message or a sensible table, never a
// crash, a garbled cell or a half-written export.

#include "csv/csv_export.h"
#include "csv/csv_import.h"
#include "export_options.h"
#include "files.h"
#include "model/error.h"
#include "model/grid.h"
#include "qt_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#if defined(__linux__)
#include <sys/mount.h>
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

// Gives the message of a failed load, or a null string if the file loaded. A load that wrongly
// succeeds therefore fails the caller's comparison.
QString LoadError(const QString& path)
{
    try {
        (void)ImportCsvFile(path, {});
    } catch (const Error& e) {
        return e.Message();
    }
    return {};
}

// The third column is left empty. The long second cell makes a row more than 57 bytes, so 20000
// rows come to over a megabyte, which the full-disk test relies on.
Grid BigTable(int rows)
{
    Grid g(3, rows);
    for (int r = 0; r < rows; ++r) {
        g.SetCells(0, r, u"Zeile %1"_s.arg(r));
        g.SetCells(1, r, u"Ein etwas längerer Text, damit die Datei wächst; Zeile %1"_s.arg(r));
    }
    return g;
}

} // namespace

TEST(ReadFaults, EachGivesItsMessageOrASensibleTable)
{
    QTemporaryDir dir;
    // The name ends in .csv, so the failure comes from its being a folder and not from its name.
    const QString folder = dir.filePath(u"ordner.csv"_s);
    ASSERT_TRUE(QDir().mkdir(folder));
#if defined(_WIN32)
    const QString isAFolder = u"Zugriff verweigert"_s; // Windows opens no folder as a file
#else
    const QString isAFolder = u"Der Pfad ist ein Verzeichnis"_s;
#endif
    EXPECT_EQ(LoadError(folder), u"Datei %1 kann nicht geöffnet werden. %2"_s.arg(
                                     QDir::toNativeSeparators(folder), isAFolder));

    const QString gone = dir.filePath(u"weg.csv"_s);
    WriteFile(gone, "a;b\r\n");
    QFile::remove(gone); // between the dialog and the read
    EXPECT_EQ(LoadError(gone),
              u"Datei %1 kann nicht geöffnet werden. Datei oder Verzeichnis nicht gefunden"_s.arg(
                  QDir::toNativeSeparators(gone)));

    // An empty file and two that hold nothing but a byte order mark. They load without an error,
    // as a table of one cell.
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("\xEF\xBB\xBF"), QByteArray("\xFF\xFE")}) {
        const QString path = dir.filePath(u"leer.csv"_s);
        WriteFile(path, bytes);
        const std::optional<ImportResult> r = ImportCsvFile(path, {});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->table.RowCount(), 1);
        EXPECT_EQ(r->table.ColCount(), 1);
        EXPECT_EQ(r->table.Cells(0, 0), u" (0)"_s);
    }

    // The lengths are given because the data holds null bytes; without them QByteArray would stop
    // at the first one.
    const std::pair<const char*, QByteArray> binaries[] = {
        {"bild.csv", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x01", 20)},
        {"archiv.csv", QByteArray("PK\x03\x04\x14\0\0\0\x08\0", 10)},
    };
    for (const auto& [name, bytes] : binaries) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        WriteFile(path, bytes);
        // Checks only how the message begins, up to the reason and the first kind of file named.
        EXPECT_TRUE(LoadError(path).startsWith(
            u"Datei %1 ist keine Textdatei (sie enthält Nullbytes): weder eine CSV-Datei"_s.arg(
                QDir::toNativeSeparators(path))));
    }
}

TEST(HostileSizes, TooManyColumnsAreRefused)
{
    std::string line;
    // A single line with a million separators, far past the limit of 65536 columns.
    for (int i = 0; i < 1'000'000; ++i) {
        line += "a;";
    }
    try {
        (void)ImportCsvBytes(line, {}, u"breit.csv"_s);
        FAIL() << "loaded";
    } catch (const Error& e) {
        EXPECT_EQ(e.Message(),
                  u"Datei breit.csv hat mehr als 65536 Spalten; so breite Tabellen kann der "
                  "Tabulonconverter nicht laden."_s);
    }
}

TEST(HostileSizes, MillionsOfEmptyRecordsStaySmall)
{
    std::string text = "a;b\r\n";
    // A line with just a separator is still a record, here of two empty cells. Five million of
    // them and the header make 5'000'001 rows, the last with index 5'000'000.
    for (int i = 0; i < 5'000'000; ++i) {
        text += ";\n";
    }
    const std::optional<ImportResult> r = ImportCsvBytes(text, {});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->table.RowCount(), 5'000'001);
    EXPECT_EQ(r->table.Cells(1, 5'000'000), u""_s);
    // The limit is 1 MiB for ten million empty cells, about a tenth of a byte for each, so the
    // store cannot keep even one byte per row.
    EXPECT_LT(r->table.MemoryBytes(), std::size_t{1} << 20); // empty cells take no room

    // Lines with nothing in them, not even a separator, are no records: only the header is left.
    std::string blank = "a;b";
    blank.append(5'000'000, '\n');
    EXPECT_EQ(ImportCsvBytes(blank, {})->table.RowCount(), 1);
}

TEST(WriteFaults, AnExportFolderThatCannotBeMadeFailsWithThePath)
{
    QTemporaryDir dir;
    // A plain file stands where the parent folder should be, so the export folder cannot be made
    // below it.
    const QString file = dir.filePath(u"datei"_s);
    WriteFile(file, "kein Ordner");
    const QString folder = QDir(file).filePath(u"export"_s);
#if defined(_WIN32)
    const QString reason = u"Datei oder Verzeichnis nicht gefunden"_s; // Windows: no such path
#else
    const QString reason = u"Ein Teil des Pfades ist kein Verzeichnis"_s;
#endif
    try {
        (void)ExportTable(BigTable(3), ExportTo(folder));
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Message(),
                  u"Datei \"%1\" kann nicht erstellt werden. %2"_s.arg(
                      QDir::toNativeSeparators(QDir(folder).filePath(u"export.csv"_s)), reason));
    }
    // The file in the way must be neither replaced nor changed.
    EXPECT_EQ(ReadAll(file), QByteArray("kein Ordner"));
}

#if defined(__linux__)
// A folder on a read-only disk: a tmpfs mounted read-only, which only root
// may mount (and root may write anywhere else).
TEST(WriteFaults, AReadOnlyDiskSaysSoInGerman)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting a file system needs root";
    }
    QTemporaryDir dir;
    // mount takes the path as bytes in the file system's encoding, not as a QString.
    const QByteArray folder = QFile::encodeName(dir.path());
    // The mount covers the temporary folder, so the export finds an existing folder it cannot
    // write to. Even root may be refused a mount, for example in a container, and the test is then
    // skipped.
    if (mount("tmpfs", folder.constData(), "tmpfs", MS_RDONLY, "size=64k") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    QString message;
    try {
        (void)ExportTable(BigTable(3), ExportTo(dir.path()));
    } catch (const Error& e) {
        message = e.Message();
    }
    // Unmounted before the comparison: a folder with something mounted on it cannot be removed
    // when `dir` goes out of scope. If the export threw nothing, `message` is still empty and the
    // comparison fails.
    umount(folder.constData());
    EXPECT_EQ(
        message,
        u"Datei \"%1\" kann nicht erstellt werden. Der Datenträger ist schreibgeschützt"_s.arg(
            QDir(dir.path()).filePath(u"export.csv"_s)));
}

// A disk that fills during the write: a small tmpfs, which only root may mount.
TEST(WriteFaults, AFullDiskKeepsThePreviousExport)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting a small file system needs root";
    }
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    if (mount("tmpfs", folder.constData(), "tmpfs", 0, "size=256k") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    const QByteArray before("\xEF\xBB\xBF"
                            "vorher\r\n");
    // Written after the mount, so it lies on the small disk beside the new export.
    WriteFile(dir.filePath(u"export.csv"_s), before);
    QString message;
    try {
        (void)ExportTable(BigTable(20000), ExportTo(dir.path()));
    } catch (const Error& e) {
        message = e.Message();
    }
    // Both are read before the unmount, because a tmpfs loses its content with it.
    const QByteArray after = ReadAll(dir.filePath(u"export.csv"_s));
    const QStringList left = QDir(dir.path()).entryList(QDir::Files);
    umount(folder.constData());
    // The file could be created and only the writing failed, so this message differs from the
    // "kann nicht erstellt werden" of the other faults and names no path.
    EXPECT_EQ(message, u"Stream-Schreibfehler"_s);
    EXPECT_EQ(after, before);
    EXPECT_EQ(left, QStringList{u"export.csv"_s}); // no temporary file stays behind
}
#else
// Mounting a small or read-only file system is how these faults are made
// on Linux; there is no such means on Windows (or under Wine).
TEST(WriteFaults, AReadOnlyDiskSaysSoInGerman)
{
    GTEST_SKIP() << "Linux only: mounts a read-only tmpfs";
}

// Keeps the Linux test's name, so the run reports it as skipped instead of leaving it out.
TEST(WriteFaults, AFullDiskKeepsThePreviousExport)
{
    GTEST_SKIP() << "Linux only: mounts a small tmpfs";
}
#endif
