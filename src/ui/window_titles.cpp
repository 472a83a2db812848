#include "ui/window_titles.h"

#include "model/integer_text.h"
#include "version.h"

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

QString TitleText()
{
    // The version the "Über" box, --version and the packages show.
    return u"Karvestad Tabulonconverter "_s + QString::fromLatin1(kVersion);
}

QString StatusTitle(int rowCount)
{
    return TitleText() + u' ' + FormatInteger(rowCount - 1) + u" Elemente geladen ..."_s;
}

} // namespace tabulon
