/*
 * Turns findings into the German texts shown for them: totals by severity, the place in the table,
 * and quoted cell content. FindingLine builds on SeverityText and FindingColumnText, and leaves
 * out each part of the place whose number is negative.
 */
#include "shop/finding.h"

#include "csv/header_numbers.h"
#include "model/integer_text.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// Characters of a cell a finding quotes.
constexpr int kQuotedCharacters = 60;

} // namespace

// Adds up what the findings stand for, not how many there are: 100 single ones and one with a
// count of 20 give 120.
qint64 CountFindings(const std::vector<Finding>& findings, Finding::Severity severity)
{
    qint64 count = 0;
    for (const Finding& finding : findings) {
        count += finding.severity == severity ? finding.count : 0;
    }
    return count;
}

QString CountText(const std::vector<Finding>& findings, Finding::Severity severity)
{
    const qint64 count = CountFindings(findings, severity);
    if (severity == Finding::Severity::Error) {
        return GroupedNumber(count) + u" Fehler"_s;
    }
    return GroupedNumber(count) + (count == 1 ? u" Warnung"_s : u" Warnungen"_s);
}

QString SeverityText(Finding::Severity severity)
{
    return severity == Finding::Severity::Error ? u"Fehler"_s : u"Warnung"_s;
}

QString FindingColumnText(const Grid& table, int column)
{
    if (column < 0) {
        return {};
    }
    const QString header = RecordedHeader(table, column);
    if (header.trimmed().isEmpty()) {
        return u"Spalte %1"_s.arg(column); // "()" would say nothing
    }
    // The number goes in first, so a header that itself contains "%1" is not taken for a place to
    // fill.
    return u"Spalte %1 (%2)"_s.arg(column).arg(header);
}

QString FindingLine(const Grid& table, const Finding& finding)
{
    QStringList place;
    if (finding.row >= 0) {
        place += u"Zeile %1"_s.arg(finding.row);
    }
    if (finding.column >= 0) {
        place += FindingColumnText(table, finding.column);
    }
    // A finding of no row or column (of the whole table) is its text alone.
    return SeverityText(finding.severity) + u": "_s +
           (place.isEmpty() ? QString() : place.join(u", "_s) + u": "_s) + finding.text;
}

// Each line break character becomes one space, so "\r\n" gives two. The limit counts UTF-16 units:
// 61 of them are cut to 60 and the "…".
QString QuotedCell(std::string_view cell)
{
    QString text = QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
    text.replace(u'\n', u' ').replace(u'\r', u' ');
    if (text.size() > kQuotedCharacters) {
        text = text.left(kQuotedCharacters) + u'…';
    }
    return u'"' + text + u'"';
}

} // namespace tabulon
