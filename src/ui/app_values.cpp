#include "ui/app_values.h"

#include "model/text_ops.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

QFont WindowFont()
{
    QFont font(u"Tahoma"_s);
    // Tahoma is on every Windows; where it is missing (Linux, Wine) a sans
    // serif face stands in, named, as Windows falls back to a serif one.
    font.setFamilies({u"Tahoma"_s, u"DejaVu Sans"_s, u"Liberation Sans"_s, u"Arial"_s});
    font.setStyleHint(QFont::SansSerif, QFont::PreferNoShaping);
    font.setPixelSize(11);
    return font;
}

QString TitleText()
{
    return u"Karvestad Tabulonconverter 0.6b FINAL"_s;
}

QString AppDirFromProgramPath(const QString& programFilePath)
{
    QString dir = QFileInfo(programFilePath).absolutePath();
    if (!dir.endsWith(u'/')) {
        dir += u'/';
    }
    return dir;
}

QString ApplicationTitleFromProgramPath(const QString& programFilePath)
{
    QString name = QFileInfo(programFilePath).fileName();
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0) {
        name.truncate(dot);
    }
    if (name.isEmpty()) {
        return name;
    }
    return name.left(1).toUpper() + name.mid(1).toLower();
}

QString StatusTitle(int rowCount)
{
    return TitleText() + u' ' + FormatInteger(rowCount - 1) + u" Elemente geladen ..."_s;
}

} // namespace tabulon
