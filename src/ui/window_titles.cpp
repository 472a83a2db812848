#include "ui/window_titles.h"

#include "model/integer_text.h"

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

QString TitleText()
{
    return u"Karvestad Tabulonconverter 0.6b FINAL"_s;
}

QString StatusTitle(int rowCount)
{
    return TitleText() + u' ' + FormatInteger(rowCount - 1) + u" Elemente geladen ..."_s;
}

} // namespace tabulon
