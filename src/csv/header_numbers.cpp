#include "csv/header_numbers.h"

#include "model/grid.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

void NumberHeader(std::string_view text, int column, std::string& out)
{
    out.assign(text);
    out += " (";
    out += std::to_string(column);
    out += ')';
}

QString NumberedHeader(const QString& text, int column)
{
    return text + u" (%1)"_s.arg(column);
}

QString RecordedHeader(const Grid& table, int column)
{
    // " (n)" at the end, as the load appends it; read by hand, as Qt's
    // regular expressions are no good on the worker threads.
    QString header = table.Cells(column, 0);
    const qsizetype open = header.lastIndexOf(u" ("_s);
    if (open >= 0 && header.endsWith(u')') && open + 3 < header.size() &&
        std::all_of(header.cbegin() + open + 2, header.cend() - 1,
                    [](QChar ch) { return ch >= u'0' && ch <= u'9'; })) {
        header.truncate(open);
    }
    return header;
}

} // namespace tabulon
