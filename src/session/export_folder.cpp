#include "session/export_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// Whether `folder` is a folder or can be made one, and a new file can be
// made in it. Only trying tells: on Windows the access rights of a folder
// are not in its attributes.
bool UsableFolder(const QString& folder)
{
    if (!QDir().mkpath(folder)) {
        return false;
    }
    QTemporaryFile probe(QDir(folder).filePath(u".tabulon-XXXXXX"_s));
    return probe.open();
}

} // namespace

bool IsInstalledProgram(const QString& appDir)
{
    const QString kMark = u"tabulonconverter-installiert"_s;
    const QDir dir(appDir);
    return QFileInfo::exists(dir.filePath(kMark)) ||
           QFileInfo::exists(
               QDir::cleanPath(dir.filePath(u"../share/tabulonconverter/"_s + kMark)));
}

QString MakeExportFolder(const QString& appDir, const QString& documentsDir)
{
    const QString documents =
        documentsDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                               : documentsDir;
    const QString inDocuments =
        documents.isEmpty() ? QString() : QDir(documents).filePath(u"Tabulonconverter/export"_s);
    if (IsInstalledProgram(appDir) && !inDocuments.isEmpty()) {
        // Never beside an installed program, even where root may write; a
        // folder that cannot be made is named by the export's message.
        QDir().mkpath(inDocuments);
        return inDocuments;
    }
    const QString beside = QDir(appDir).filePath(u"export"_s);
    if (UsableFolder(beside)) {
        return beside;
    }
    if (!inDocuments.isEmpty() && UsableFolder(inDocuments)) {
        return inDocuments;
    }
    return beside;
}

} // namespace tabulon
