/*
 * Derives the program's folder and its title from the path of its file.
 */
#include "ui/program_paths.h"

#include <QFileInfo>

namespace tabulon {

QString AppDirFromProgramPath(const QString& programFilePath)
{
    QString dir = QFileInfo(programFilePath).absolutePath();
    // A root folder such as "/" already ends in the separator.
    if (!dir.endsWith(u'/')) {
        dir += u'/';
    }
    return dir;
}

QString ApplicationTitleFromProgramPath(const QString& programFilePath)
{
    QString name = QFileInfo(programFilePath).fileName();
    // "TOOL.v2.exe" is cut to "TOOL" and ends as "Tool".
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0) {
        name.truncate(dot);
    }
    if (name.isEmpty()) {
        return name;
    }
    return name.left(1).toUpper() + name.mid(1).toLower();
}

} // namespace tabulon
