// What a Windows user's files bring: folders and names with umlauts and
// spaces, CR LF, the Windows-1252 code page, an export.csv that another
// program holds open. These run everywhere; the Windows build runs them
// under Wine, where the paths are real Windows paths.

#include "csv/csv_export.h"
#include "csv/csv_import.h"
#include "export_options.h"
#include "held_open.h"
#include "model/big_memory.h"
#include "model/error.h"
#include "model/grid.h"
#include "qt_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

} // namespace

// A supplier's list in the code page, with CR LF, in a user's folder whose
// name has umlauts and spaces; the export into a folder of the same kind
// replaces the one before and is UTF-8 with CR LF.
TEST(WindowsFiles, UmlautsAndSpacesInPathsCodePageAndCrLf)
{
    QTemporaryDir dir;
    const QString desktop = dir.filePath(u"Users/Jürgen Müller/Desktop"_s);
    ASSERT_TRUE(QDir().mkpath(desktop));
    const QString list = QDir(desktop).filePath(u"Lieferant Müller.csv"_s);
    WriteFile(list, "Nr;Name;Preis\r\n1;T\xFCr \x80 Gr\xF6\xDF"
                    "e;12,50\r\n2;\"Zeile\r\nzwei\";3\r\n");

    const std::optional<ImportResult> loaded = ImportCsvFile(list, {});
    ASSERT_TRUE(loaded);
    const Grid& table = loaded->table;
    ASSERT_EQ(table.RowCount(), 3);
    EXPECT_EQ(table.Cells(1, 1), u"Tür € Größe"_s);
    EXPECT_EQ(table.Cells(1, 2), u"Zeile\r\nzwei"_s);

    const QString folder = dir.filePath(u"Users/Jürgen Müller/Tabulon/export"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    WriteFile(QDir(folder).filePath(u"export.csv"_s), "alt");
    const std::optional<ExportResult> exported = ExportTable(table, ExportTo(folder));
    ASSERT_TRUE(exported);
    EXPECT_EQ(QDir::cleanPath(exported->file), QDir(folder).filePath(u"export.csv"_s));
    EXPECT_EQ(ReadAll(exported->file),
              QByteArray("\xEF\xBB\xBF\"Nr (0)\",\"Name (1)\",\"Preis (2)\"\r\n"
                         "1,\"T\xC3\xBCr \xE2\x82\xAC Gr\xC3\xB6\xC3\x9F"
                         "e\",\"12,50\"\r\n"
                         "2,\"Zeile\r\nzwei\",3\r\n"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{u"export.csv"_s});
}

#if defined(_WIN32)
// Another program (Excel, say) holds export.csv open without sharing it: the
// export fails with the system's German reason and the file stays as it was.
TEST(WindowsFiles, AnExportHeldOpenByAnotherProgram)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"export.csv"_s);
    WriteFile(target, "vorher");
    QString message;
    {
        const HeldOpen held(target);
        ASSERT_TRUE(held.Held());
        try {
            (void)ExportTable(Grid(2, 2), ExportTo(dir.path()));
        } catch (const Error& e) {
            message = e.Message();
        }
    }
    EXPECT_EQ(message, u"Datei \"%1\" kann nicht erstellt werden. Die Datei wird von einem anderen "
                       "Prozess verwendet"_s.arg(QDir::toNativeSeparators(target)));
    EXPECT_EQ(ReadAll(target), QByteArray("vorher"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"export.csv"_s});
}
#else
TEST(WindowsFiles, AnExportHeldOpenByAnotherProgram)
{
    GTEST_SKIP() << "Windows only: Linux has no locks that keep a file from being replaced";
}
#endif

// A table of a few hundred megabytes takes big memory wherever the system
// has no huge pages to give (Windows, without the right to lock pages).
TEST(WindowsFiles, BigMemoryWithoutHugePages)
{
    constexpr std::size_t kBytes = std::size_t{256} << 20;
    BigMemory memory(kBytes);
    ASSERT_NE(memory.data(), nullptr);
    EXPECT_GE(memory.size(), kBytes);
    for (std::size_t at = 0; at < kBytes; at += std::size_t{1} << 20) {
        memory.data()[at] = 'x';
    }
    memory.data()[kBytes - 1] = 'y';
    memory.GiveBackPast(std::size_t{1} << 20);
    EXPECT_EQ(memory.data()[0], 'x'); // the part in use stays
    memory.data()[kBytes - 1] = 'z';  // the rest may be used again
    EXPECT_EQ(memory.data()[kBytes - 1], 'z');
}
