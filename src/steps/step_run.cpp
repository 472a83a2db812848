#include "steps/step_run.h"

#include "model/error.h"
#include "model/grid.h"
#include "model/integer_text.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

QString RecordedHeader(const Grid& loaded, int column)
{
    QString header = loaded.Cells(column, 0);
    static const QRegularExpression kLoadNumber(u" \\(\\d+\\)$"_s);
    header.remove(kLoadNumber);
    return header;
}

namespace {

// A column of the loaded data while the steps are followed: one of the
// feed, with its header, or one that a command of a saved-steps file
// appended.
struct ColumnOrigin {
    QString header;
    QString file; // with `command`: the file of the command
    int command = 0;
    int appended = 0; // 1 for the first column the command appended
};

// "N=NAME" split; nothing for a plain value.
std::optional<std::pair<QString, QString>> NamedColumn(const QString& value)
{
    const qsizetype equals = value.indexOf(u'=');
    if (equals < 0) {
        return std::nullopt;
    }
    return std::pair{value.left(equals), value.mid(equals + 1)};
}

// The column of `columns` that `value` names, as its number.
QString FindColumn(const std::vector<ColumnOrigin>& columns, const QString& value, const Step& step,
                   const QString& feedName)
{
    const std::optional<std::pair<QString, QString>> named = NamedColumn(value);
    if (!named) {
        return value; // a plain number is a position, as typed
    }
    const auto& [recordedText, name] = *named;
    const int recorded = ParseInteger(recordedText);
    const auto where = [&](const QString& text) {
        return StepLineMessage(step.file, step.line, text);
    };
    if (name.startsWith(u'@') && !name.startsWith(u"@@"_s)) {
        // The column an earlier command of the same file appended.
        const QStringList parts = name.mid(1).split(u'.');
        const int command = ParseInteger(parts.value(0));
        const int appended = parts.size() > 1 ? ParseInteger(parts[1]) : 1;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (columns[c].command == command && columns[c].appended == appended &&
                columns[c].file == step.file) {
                return QString::number(c);
            }
        }
        throw Error(where(u"Die Spalte aus Schritt %1 gibt es nicht mehr."_s.arg(command)));
    }
    const QString header = name.startsWith(u"@@"_s) ? name.mid(1) : name;
    const auto ofFeed = [&](std::size_t c) {
        return columns[c].command == 0 && columns[c].header == header;
    };
    if (recorded >= 0 && static_cast<std::size_t>(recorded) < columns.size() &&
        ofFeed(static_cast<std::size_t>(recorded))) {
        return QString::number(recorded);
    }
    std::vector<std::size_t> found;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (ofFeed(c)) {
            found.push_back(c);
        }
    }
    const QString feed = QFileInfo(feedName).fileName();
    // A step of a file is named by its number and line, one of the command
    // line by its option.
    const QString place = step.file.isEmpty()
                              ? (step.field != nullptr ? step.field->option : step.command->option)
                              : u"Schritt %1, Zeile %2"_s.arg(step.number).arg(step.line);
    if (found.empty()) {
        throw Error(u"Spalte \"%1\" fehlt in %2 (%3)"_s.arg(header, feed, place));
    }
    if (found.size() > 1) {
        throw Error(u"Spalte \"%1\" steht mehrmals in %2 (%3)"_s.arg(header, feed, place));
    }
    return QString::number(found.front());
}

} // namespace

void FindColumns(const Grid& loaded, std::vector<Step>& steps, const QString& feedName)
{
    std::vector<ColumnOrigin> columns(static_cast<std::size_t>(loaded.ColCount()));
    for (int c = 0; c < loaded.ColCount(); ++c) {
        columns[static_cast<std::size_t>(c)].header = RecordedHeader(loaded, c);
    }
    std::vector<Step> found = steps;
    for (Step& step : found) {
        if (step.field != nullptr) {
            if (step.field->column) {
                step.values[0] = FindColumn(columns, step.values[0], step, feedName);
            }
            continue;
        }
        const Command& command = *step.command;
        if (command.marked == Marked::Cell) {
            step.values[0] = FindColumn(columns, step.values[0], step, feedName);
        }
        if (command.marked == Marked::Columns) {
            const QString value = step.values[0];
            if (NamedColumn(value)) {
                step.values[0] = FindColumn(columns, value, step, feedName);
            }
            // The columns go as the command will take them; a range that is
            // wrong fails when the command runs, as typed.
            const QString range = step.values[0];
            const qsizetype dash = range.indexOf(u'-', 1);
            bool leftOk = false;
            bool rightOk = false;
            const int left = (dash < 0 ? range : range.left(dash)).toInt(&leftOk);
            const int right = dash < 0 ? left : range.mid(dash + 1).toInt(&rightOk);
            if (leftOk && (dash < 0 || rightOk)) {
                const int from = std::max(std::min(left, right), 0);
                const int to =
                    std::min(std::max(left, right), static_cast<int>(columns.size()) - 1);
                if (from <= to && columns.size() > 1) {
                    columns.erase(columns.begin() + from, columns.begin() + to + 1);
                }
            }
        }
        // A column a command of the command line appends is named by no step.
        for (int k = 1; k <= command.appends; ++k) {
            columns.push_back({{}, step.file, step.number > 0 ? step.number : -1, k});
        }
    }
    steps = std::move(found);
}

bool RunSteps(Grid& loaded, Grid& filtered, FieldTexts& fields, const std::vector<Step>& steps,
              const TickSource& ticks, const std::function<void(const QString&)>& notice,
              const Progress& progress)
{
    const int count = static_cast<int>(steps.size());
    for (int i = 0; i < count; ++i) {
        const Step& step = steps[static_cast<std::size_t>(i)];
        if (step.field != nullptr) {
            fields.Set(step.field->id, step.values[0]);
            continue;
        }
        const Command& command = *step.command;
        const Progress part = PartOf(progress, i, count);
        const CommandInput input{fields, step.values, ticks, part};
        try {
            if (command.change != nullptr) {
                if (!command.change(loaded, input)) {
                    return false;
                }
            } else if (!command.filter(loaded, filtered, input)) {
                return false;
            }
        } catch (const Error& e) {
            // A step of a file is named by its line.
            if (step.file.isEmpty()) {
                throw;
            }
            throw Error(StepLineMessage(step.file, step.line, e.Message()));
        }
        if (progress && !progress(i + 1, count)) {
            return false;
        }
        if (notice && !command.notice.isEmpty()) {
            notice(command.notice);
        }
    }
    return true;
}

} // namespace tabulon
