#include "files.h"
#include "qt_print.h"
#include "session/export_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

// The export folder is the one beside the program where it can be made and
// written, otherwise one in the documents folder; where neither can, the one
// beside the program (the export then says why).
TEST(ExportFolder, BesideTheProgramOrInTheDocuments)
{
    QTemporaryDir dir;
    const QString documents = dir.filePath(u"Dokumente"_s);
    const QString inDocuments = QDir(documents).filePath(u"Tabulonconverter/export"_s);
    const QString aFile = dir.filePath(u"datei"_s);
    QFile file(aFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u"mit export-Datei"_s)));
    QFile exportFile(dir.filePath(u"mit export-Datei/export"_s));
    ASSERT_TRUE(exportFile.open(QIODevice::WriteOnly));
    exportFile.close();

    struct Case {
        QString appDir;
        QString documents;
        QString expected;
    };
    const Case cases[] = {
        // a program of its own folder (portable, self-built)
        {dir.filePath(u"Jürgen Müller/Tabulon"_s), documents,
         dir.filePath(u"Jürgen Müller/Tabulon/export"_s)},
        // "export" is a file there
        {dir.filePath(u"mit export-Datei"_s), documents, inDocuments},
        // nothing can be made there
        {QDir(aFile).filePath(u"bin"_s), documents, inDocuments},
        // nor in the documents folder
        {QDir(aFile).filePath(u"bin"_s), QDir(aFile).filePath(u"Dokumente"_s),
         QDir(aFile).filePath(u"bin/export"_s)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeExportFolder(c.appDir, c.documents), c.expected) << c.appDir.toStdString();
    }
    EXPECT_TRUE(QFileInfo(inDocuments).isDir());
}

// An installed program exports into the documents folder even where it could
// write beside itself (root in /usr/bin, an administrator in C:\Program
// Files): the installer's and the package's marks tell it.
TEST(ExportFolder, AnInstalledProgramNeverWritesBesideItself)
{
    QTemporaryDir dir;
    const QString documents = dir.filePath(u"Dokumente"_s);
    const QString inDocuments = QDir(documents).filePath(u"Tabulonconverter/export"_s);
    const QString windows = dir.filePath(u"Program Files/Tabulonconverter"_s);
    const QString linux = dir.filePath(u"usr/bin"_s);
    ASSERT_TRUE(QDir().mkpath(windows));
    ASSERT_TRUE(QDir().mkpath(linux));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u"usr/share/tabulonconverter"_s)));
    EXPECT_FALSE(IsInstalledProgram(windows));
    EXPECT_EQ(MakeExportFolder(windows, documents), QDir(windows).filePath(u"export"_s));

    WriteFile(QDir(windows).filePath(u"tabulonconverter-installiert"_s), {});
    WriteFile(dir.filePath(u"usr/share/tabulonconverter/tabulonconverter-installiert"_s), {});
    for (const QString& appDir : {windows, linux}) {
        EXPECT_TRUE(IsInstalledProgram(appDir));
        EXPECT_EQ(MakeExportFolder(appDir, documents), inDocuments);
    }
    EXPECT_TRUE(QFileInfo(inDocuments).isDir());
    EXPECT_FALSE(QFileInfo::exists(QDir(linux).filePath(u"export"_s)));
}

} // namespace
