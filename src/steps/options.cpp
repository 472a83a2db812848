/*
 * Reads the batch program's options into a CommandLine, turns the column names in its steps into
 * numbers for the loaded data, and runs the steps on the tables. The order is ParseOptions, then
 * FindColumns, which needs the loaded headers, then RunSteps, which takes the values as they
 * stand. Take lets a setting change the CommandLine at once and queues fields and commands in
 * `line.steps`, so steps from files and typed ones share one order. Wrong options come back as a
 * message, with nothing for success; FindColumns and RunSteps throw an Error instead.
 */
#include "steps/options.h"

#include "model/error.h"
#include "model/grid.h"
#include "model/integer_text.h"
#include "steps/step_file.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// "N" has no blank and gives 1. The readers cut out as many words as this says, so a stray blank
// in a table would make an option swallow one word more.
qsizetype ValueCount(const QString& valueNames)
{
    return valueNames.isEmpty() ? 0 : valueNames.count(u' ') + 1;
}

// Where one option of the command line or of a saved-steps file stands.
struct Place {
    QString file; // empty: the command line
    int line = 0;
    // Take raises it through the pointer, so the count lasts from line to line of one file.
    int* commands = nullptr; // the commands of the file so far
};

// What a word of the command line names.
struct Option {
    const Field* field = nullptr;
    const Command* command = nullptr;
    const Setting* setting = nullptr;
    qsizetype values = 0;
};

std::optional<Option> FindOption(const QString& word)
{
    Option option;
    if (const auto field = std::ranges::find(Fields(), word, &Field::option);
        field != Fields().end()) {
        option.field = &*field;
        option.values = 1;
    } else if (const auto command = std::ranges::find(Commands(), word, &Command::option);
               command != Commands().end()) {
        option.command = &*command;
        option.values = ValueCount(command->valueNames);
    } else if (const auto setting = std::ranges::find(Settings(), word, &Setting::option);
               setting != Settings().end()) {
        // The pointer stays valid after the call because Settings() returns one static list.
        option.setting = &*setting;
        option.values = ValueCount(setting->valueNames);
    } else {
        return std::nullopt;
    }
    return option;
}

// Takes `option` with its `values` into `line`.
std::optional<QString> Take(const Option& option, const QStringList& values, CommandLine& line,
                            const Place& place)
{
    // A setting leaves no step of its own, so its place among the steps does not matter, except
    // for --schritte, which adds the steps of its file at this point.
    if (option.setting != nullptr) {
        return option.setting->apply(line, values);
    }
    line.split = line.split || (option.field != nullptr && option.field->id == FieldId::SplitLines);
    Step step{option.field, option.command, values, place.file, place.line, 0};
    // A field and then two commands in a file get 1, 1 and 2. Steps of the command line have no
    // counter and keep 0, which FindColumns turns into -1 for the columns they append.
    if (place.commands != nullptr) {
        // A field belongs to the command that follows it.
        step.number = option.command != nullptr ? ++*place.commands : *place.commands + 1;
    }
    line.steps.push_back(std::move(step));
    return std::nullopt;
}

// One line of a saved-steps file: an option that may stand there and
// exactly its values.
std::optional<QString> TakeStepLine(const StepFileLine& words, CommandLine& line,
                                    const Place& place)
{
    const QString& word = words.words.front();
    if (!word.startsWith(u"--"_s)) {
        return u"\"%1\" ist keine Option; eine Datei zum Laden gehört in den Aufruf, nicht in die Arbeitsschritte."_s
            .arg(word);
    }
    const std::optional<Option> option = FindOption(word);
    if (!option) {
        return u"Unbekannte Option: %1"_s.arg(word);
    }
    // Only settings can be held back here; fields and commands may stand in a file.
    if (option->setting != nullptr && !option->setting->inStepFile) {
        return u"%1 gehört in den Aufruf, nicht in die Arbeitsschritte."_s.arg(word);
    }
    const qsizetype given = words.words.size() - 1;
    if (given < option->values) {
        return u"Zu %1 fehlt ein Wert"_s.arg(word);
    }
    if (given > option->values) {
        return u"Zu viele Werte für %1: %2"_s.arg(word,
                                                  words.words.mid(1 + option->values).join(u' '));
    }
    return Take(*option, words.words.mid(1), line, place);
}

} // namespace

const std::vector<Setting>& Settings()
{
    // An entry gives the option, the names of its values, the text that explains it, whether a
    // saved-steps file may hold it, and the function that applies it. The functions read
    // `values[0]` without a check, since both readers have compared the number of words with the
    // value names before.
    static const std::vector<Setting> settings = {
        {u"--utf8"_s,
         {},
         u"Datei ohne Byte-Order-Mark als UTF-8 lesen (\"UTF-8\")"_s,
         true,
         [](CommandLine& line, const QStringList&) -> std::optional<QString> {
             line.readAs = ReadAs::Utf8;
             return std::nullopt;
         }},
        {u"--ansi"_s,
         {},
         u"Datei ohne Byte-Order-Mark als Windows-1252 lesen (\"Ansi\"); ohne --utf8 und --ansi wird sie als UTF-8 gelesen, wenn sie durchweg gültiges UTF-8 ist, sonst als Windows-1252"_s,
         true,
         [](CommandLine& line, const QStringList&) -> std::optional<QString> {
             line.readAs = ReadAs::Ansi;
             return std::nullopt;
         }},
        {u"--ausgabe"_s, u"ORDNER"_s,
         u"Exportordner (Vorgabe: \"export\" neben dem Programm, sonst "
         "\"Tabulonconverter/export\" in den Dokumenten)"_s,
         false,
         [](CommandLine& line, const QStringList& values) -> std::optional<QString> {
             line.folder = values[0];
             return std::nullopt;
         }},
        {u"--export-gefiltert"_s,
         {},
         u"die gefilterten Daten exportieren"_s,
         true,
         [](CommandLine& line, const QStringList&) -> std::optional<QString> {
             line.exportFiltered = true;
             return std::nullopt;
         }},
        {u"--zufall"_s, u"N"_s,
         u"feste Zufallsquelle für \"Tagge Daten\": gleiche Datei, gleiche Tags"_s, true,
         [](CommandLine& line, const QStringList& values) -> std::optional<QString> {
             bool ok = false;
             // Read with 64 bits so that the limit can be tested: 4294967296 is refused here,
             // where the cast below would cut it to 0.
             const qint64 tick = values[0].toLongLong(&ok);
             if (!ok || tick < 0 || tick > 0xFFFFFFFFLL) {
                 return u"--zufall braucht eine Zahl von 0 bis 4294967295: %1"_s.arg(values[0]);
             }
             line.firstTick = static_cast<quint32>(tick);
             return std::nullopt;
         }},
        {u"--schritte"_s, u"DATEI"_s,
         u"die Arbeitsschritte der DATEI (*.schritte) an dieser Stelle ausführen, als wären sie hier eingetippt"_s,
         false,
         [](CommandLine& line, const QStringList& values) -> std::optional<QString> {
             // The `false` above keeps this option out of saved-steps files, so a file cannot name
             // itself or another one and the call cannot go round in circles.
             return AddStepFile(values[0], line);
         }},
    };
    return settings;
}

std::optional<QString> AddStepFile(const QString& path, CommandLine& line)
{
    std::vector<StepFileLine> lines;
    try {
        lines = ReadStepFile(path);
    } catch (const Error& e) {
        return e.Message();
    }
    return AddStepLines(lines, path, line);
}

std::optional<QString> AddStepLines(const std::vector<StepFileLine>& lines, const QString& file,
                                    CommandLine& line)
{
    int commands = 0;
    for (const StepFileLine& words : lines) {
        if (std::optional<QString> wrong =
                TakeStepLine(words, line, {file, words.number, &commands})) {
            return StepLineMessage(file, words.number, *wrong);
        }
    }
    return std::nullopt;
}

std::optional<QString> ParseOptions(const QStringList& args, CommandLine& line)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (!arg.startsWith(u"--"_s) || arg == u"--"_s) {
            if (!line.file.isEmpty()) {
                return u"Nur eine DATEI, bitte: %1"_s.arg(arg);
            }
            line.file = arg == u"--"_s && i + 1 < args.size() ? args[++i] : arg;
            continue;
        }
        const std::optional<Option> option = FindOption(arg);
        if (!option) {
            return u"Unbekannte Option: %1"_s.arg(arg);
        }
        // Values are counted, not looked at: a word that begins with "--" is still taken as a
        // value when the option needs one.
        if (i + option->values >= args.size()) {
            return u"Zu %1 fehlt ein Wert"_s.arg(arg);
        }
        const QStringList values = args.mid(i + 1, option->values);
        i += option->values;
        if (std::optional<QString> wrong = Take(*option, values, line, {})) {
            return wrong;
        }
    }
    if (line.file.isEmpty()) {
        return u"Keine DATEI angegeben"_s;
    }
    return std::nullopt;
}

QString RecordedHeader(const Grid& loaded, int column)
{
    QString header = loaded.Cells(column, 0);
    // Only a number at the very end goes: "Preis (2)" becomes "Preis", while "Höhe (cm)" and "A
    // (2) B" stay as they are.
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
    // 0 for a column of the feed, -1 for one appended from the command line, else the number of
    // the command in its file.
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
        // "@4.2" splits into "4" and "2", the second column of command 4; "@4" has no second part
        // and means the first.
        const int command = ParseInteger(parts.value(0));
        const int appended = parts.size() > 1 ? ParseInteger(parts[1]) : 1;
        // Command, place and file must all agree. A column removed since is no longer in the list,
        // so it ends in the error below and not in a neighbour's number.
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
    // When a feed has a new column in front, "Preis" moves from 9 to 10: the test at 9 fails and
    // the search below finds 10. Where the header still stands at 9, that column is taken even if
    // the name occurs again elsewhere.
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
    // The index is the column's number at the step being looked at, so the steps have to be gone
    // through in the order they run, with the list changed after each command.
    std::vector<ColumnOrigin> columns(static_cast<std::size_t>(loaded.ColCount()));
    for (int c = 0; c < loaded.ColCount(); ++c) {
        columns[static_cast<std::size_t>(c)].header = RecordedHeader(loaded, c);
    }
    // The work is done on a copy: when FindColumn throws halfway, `steps` still holds the names as
    // written.
    std::vector<Step> found = steps;
    for (Step& step : found) {
        if (step.field != nullptr) {
            if (step.field->column) {
                // An empty text has no equals sign, so it comes back unchanged and the field stays
                // empty.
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
            // This comes before the search for the dash, as a header may hold one: "3=Netto-Preis"
            // is a plain number by then.
            if (NamedColumn(value)) {
                step.values[0] = FindColumn(columns, value, step, feedName);
            }
            // The columns go as the command will take them; a range that is
            // wrong fails when the command runs, as typed.
            const QString range = step.values[0];
            // The search starts at 1 to skip a leading minus: "-1" stays one number, while "3-5"
            // is split into 3 and 5.
            const qsizetype dash = range.indexOf(u'-', 1);
            bool leftOk = false;
            bool rightOk = false;
            const int left = (dash < 0 ? range : range.left(dash)).toInt(&leftOk);
            const int right = dash < 0 ? left : range.mid(dash + 1).toInt(&rightOk);
            if (leftOk && (dash < 0 || rightOk)) {
                // The ends may come in either order: "7-3" of 10 columns gives 3 to 7, five
                // entries go, and the old column 8 is now at 3.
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
            // `k` is the number after the dot in "@4.2". A column with -1 still takes up its
            // place, so the numbers of later columns stay right, but the header search passes over
            // it.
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
            // Fields change in the order of the steps, so a command sees the texts set before it
            // and not those that follow.
            fields.Set(step.field->id, step.values[0]);
            continue;
        }
        const Command& command = *step.command;
        const Progress part = PartOf(progress, i, count);
        const CommandInput input{fields, step.values, ticks, part};
        try {
            // A command with `change` works on the loaded table alone; one without it must have
            // `filter`, which gets the filtered table too.
            if (command.change != nullptr) {
                if (!command.change(loaded, input)) {
                    // The run ends here, and the tables keep what the earlier steps did; nothing
                    // is rolled back.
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
        // Asked after the command, so its change is already in the table when the run stops here,
        // and its notice is not given. Steps that set a field do not get this far and report
        // nothing.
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
