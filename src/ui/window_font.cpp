#include "ui/window_font.h"

#include <QStringList>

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

} // namespace tabulon
