/*
 * Follows how the columns of loaded data shift while steps remove and append some, without
 * touching the data, and translates between a column's current number and a text that can find it
 * again in another feed. The position in `m_columns` is the column's current number, so Ran has to
 * be told of the commands in the order they run, and Name and Find answer for the state reached so
 * far. Name writes the header or the appending command; Find reads it back and throws where the
 * column is gone or not clear.
 */
#include "steps/column_layout.h"

#include "csv/header_numbers.h"
#include "model/error.h"
#include "model/grid.h"
#include "model/integer_text.h"
#include "steps/command_line.h"
#include "steps/step_file.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// "N=NAME" split; nothing for a plain value.
std::optional<std::pair<QString, QString>> NamedColumn(const QString& value)
{
    const qsizetype equals = value.indexOf(u'=');
    if (equals < 0) {
        return std::nullopt;
    }
    // The cut is at the first equals sign, so a header may hold more of them: "9=a=b" gives "9"
    // and "a=b".
    return std::pair{value.left(equals), value.mid(equals + 1)};
}

} // namespace

ColumnLayout::ColumnLayout(const Grid& loaded)
    : m_columns(static_cast<std::size_t>(loaded.ColCount()))
{
    for (int c = 0; c < loaded.ColCount(); ++c) {
        m_columns[static_cast<std::size_t>(c)].header = RecordedHeader(loaded, c);
    }
}

void ColumnLayout::Ran(const Command& command, const QStringList& values, const QString& file,
                       int number)
{
    if (command.marked == Marked::Columns) {
        // The columns go as the command takes them; a range that is wrong
        // fails when the command runs.
        if (const auto range = TryParseColumnRange(values.value(0))) {
            const auto [left, right] = *range;
            // Either end may be the larger: with 5 columns, left 3 and right 1 take out 1 to 3,
            // and the old column 4 becomes 1.
            const int from = std::max(std::min(left, right), 0);
            const int to = std::min(std::max(left, right), static_cast<int>(m_columns.size()) - 1);
            // As the table does: it keeps its last column.
            const int count = std::min(to - from + 1, static_cast<int>(m_columns.size()) - 1);
            // A range that lies beyond the columns gives a count of zero or less, and nothing is
            // erased.
            if (count > 0) {
                m_columns.erase(m_columns.begin() + from, m_columns.begin() + from + count);
            }
        }
    }
    for (int k = 1; k <= AppendedColumns(command, values); ++k) {
        // -1 keeps these columns apart from those of the feed, which have 0, so the header search
        // in Find passes over them.
        m_columns.push_back({{}, file, number > 0 ? number : -1, k});
    }
}

QString ColumnLayout::Name(const QString& text) const
{
    bool ok = false;
    const int column = text.trimmed().toInt(&ok);
    if (!ok || column < 0 || static_cast<std::size_t>(column) >= m_columns.size()) {
        return text; // as typed: it fails again where it failed, or names no column
    }
    const Column& named = m_columns[static_cast<std::size_t>(column)];
    if (named.command > 0) {
        // The part after the dot is left out for the first column; Find takes a missing part as 1.
        return u"%1=@%2"_s.arg(column).arg(named.command) +
               (named.appended > 1 ? u".%1"_s.arg(named.appended) : QString());
    }
    // Undoubled, a header "@4" would be read by Find as the column of command 4. It is written
    // "@@4", and Find drops one sign again.
    const QString header = named.header.startsWith(u'@') ? u'@' + named.header : named.header;
    return u"%1=%2"_s.arg(column).arg(header);
}

QString ColumnLayout::Find(const QString& value, const Step& step, const QString& feedName) const
{
    const std::optional<std::pair<QString, QString>> named = NamedColumn(value);
    if (!named) {
        return value; // a plain number is a position, as typed
    }
    const auto& [recordedText, name] = *named;
    const int recorded = ParseInteger(recordedText);
    if (name.startsWith(u'@') && !name.startsWith(u"@@"_s)) {
        // The column an earlier command of the same file appended.
        const QStringList parts = name.mid(1).split(u'.');
        const int command = ParseInteger(parts.value(0));
        const int appended = parts.size() > 1 ? ParseInteger(parts[1]) : 1;
        for (std::size_t c = 0; c < m_columns.size(); ++c) {
            if (m_columns[c].command == command && m_columns[c].appended == appended &&
                m_columns[c].file == step.file) {
                return QString::number(c);
            }
        }
        throw Error(StepLineMessage(
            step.file, step.line, u"Die Spalte aus Schritt %1 gibt es nicht mehr."_s.arg(command)));
    }
    const QString header = name.startsWith(u"@@"_s) ? name.mid(1) : name;
    const auto ofFeed = [&](std::size_t c) {
        return m_columns[c].command == 0 && m_columns[c].header == header;
    };
    // The recorded place is tried first, so that a header that occurs twice can still be found:
    // with "Preis" at 4 and 9, "9=Preis" gives 9, while "7=Preis" fits neither and throws.
    if (recorded >= 0 && static_cast<std::size_t>(recorded) < m_columns.size() &&
        ofFeed(static_cast<std::size_t>(recorded))) {
        return QString::number(recorded);
    }
    std::vector<std::size_t> found;
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        if (ofFeed(c)) {
            found.push_back(c);
        }
    }
    if (found.size() == 1) {
        return QString::number(found.front());
    }
    const QString feed = QFileInfo(feedName).fileName();
    // A step of a file is named by its number and line, one of the command
    // line by its option.
    const QString place = step.file.isEmpty()
                              ? (step.field != nullptr ? step.field->option : step.command->option)
                              : u"Schritt %1, Zeile %2"_s.arg(step.number).arg(step.line);
    throw Error((found.empty() ? u"Spalte \"%1\" fehlt in %2 (%3)"_s
                               : u"Spalte \"%1\" steht mehrmals in %2 (%3)"_s)
                    .arg(header, feed, place));
}

} // namespace tabulon
