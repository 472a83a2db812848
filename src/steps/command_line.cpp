#include "steps/command_line.h"

#include "columns/category_mapping.h"
#include "model/error.h"
#include "steps/settings_table.h"
#include "steps/step_file.h"

#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// Counts the blanks between the names, so the tables must part them by exactly one blank: "A B"
// has one and gives 2.
qsizetype ValueCount(const QString& valueNames)
{
    return valueNames.isEmpty() ? 0 : valueNames.count(u' ') + 1;
}

// Where one option of the command line or of a saved-steps file stands.
struct Place {
    QString file; // empty: the command line
    int line = 0;
    int* commands = nullptr; // the commands of the file so far
};

// What a word of the command line names.
struct Option {
    // FindOption sets just one of the four pointers; they point into the tables and are no copies.
    const Field* field = nullptr;
    const Command* command = nullptr;
    const Setting* setting = nullptr;
    const Command* entryOf = nullptr; // an entry of this command's list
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
    } else if (const auto entry = std::ranges::find(Commands(), word, &Command::entryOption);
               !word.isEmpty() && entry != Commands().end()) {
        // A command without a list has an empty `entryOption`; the test for an empty word above
        // keeps such a word from matching it.
        option.entryOf = &*entry;
        option.values = ValueCount(entry->entryValueNames);
    } else if (const auto setting = std::ranges::find(Settings(), word, &Setting::option);
               setting != Settings().end()) {
        option.setting = &*setting;
        option.values = ValueCount(setting->valueNames);
    } else {
        return std::nullopt;
    }
    return option;
}

// Whether the option is one of the export's settings (or the field of one:
// "--teilen", "--schluessel").
bool IsExportOption(const Option& option)
{
    return std::ranges::any_of(Settings(), [&option](const Setting& setting) {
        return setting.saved == Setting::Saved::WithExport &&
               (&setting == option.setting ||
                (option.field != nullptr && setting.field == option.field->id));
    });
}

// Entries of a list that no command took.
QString EntriesLeftMessage()
{
    const Command& command = CommandOf(CommandId::MapCategories);
    return u"Auf %1 folgt kein %2."_s.arg(command.entryOption, command.option);
}

// Takes `option` with its `values` into `line`; throws the message when
// they are wrong.
void Take(const Option& option, const QStringList& values, CommandLine& line, const Place& place)
{
    if (option.setting != nullptr) {
        option.setting->apply(line, values);
        return;
    }
    if (option.entryOf != nullptr) {
        // The values of the entries lie flat, one after the other, while `entryLines` gets one
        // number per entry. The pairs are put together again when the command comes.
        line.entries += values;
        line.entryLines.push_back(place.line);
        return;
    }
    QStringList taken = values;
    if (option.command != nullptr && !option.command->entryOption.isEmpty()) {
        if (line.entries.isEmpty()) {
            throw Error(u"Vor %1 steht kein %2 %3."_s.arg(option.command->option,
                                                          option.command->entryOption,
                                                          option.command->entryValueNames));
        }
        // A wrong entry is refused before anything runs, named by its line.
        std::vector<CategoryMapping::Entry> entries;
        for (qsizetype i = 0; i + 1 < line.entries.size(); i += 2) {
            entries.push_back({line.entries[i], line.entries[i + 1]});
        }
        const std::vector<int> lines = line.entryLines;
        (void)CategoryMapping(std::move(entries), [&](int k) {
            return lines[static_cast<std::size_t>(k)] > 0
                       ? u"Zeile %1"_s.arg(lines[static_cast<std::size_t>(k)])
                       : u"%1 Nummer %2"_s.arg(option.command->entryOption).arg(k + 1);
        });
        // The entries become the step's values in place of the command's own. Both lists are
        // emptied, so a second such command needs entries of its own and the check for left-over
        // entries finds none of these.
        taken = std::exchange(line.entries, {});
        line.entryLines.clear();
    }
    // An unknown role is refused here, while reading, and not after earlier steps have already
    // changed the table.
    if (option.command != nullptr && option.command->id == CommandId::SetRole &&
        !RoleOfName(values.value(1))) {
        QStringList names = {u"keine"_s};
        for (const Role role : KnownRoles()) {
            names += role == Role::Attribute ? u"Attribut[:NAME]"_s : WooCommerceHeader(role);
        }
        throw Error(
            u"--rolle kennt keine Rolle \"%1\"; bekannt sind: %2 (oder die Rolle auf Deutsch, wie sie die Liste zeigt)"_s
                .arg(values.value(1), names.join(u", "_s)));
    }
    line.split = line.split || (option.field != nullptr && option.field->id == FieldId::SplitLines);
    Step step{option.field, option.command, taken, place.file, place.line, 0};
    // Only a command raises the counter: field, command, field, command get the numbers 1, 1, 2,
    // 2.
    if (place.commands != nullptr) {
        // A field belongs to the command that follows it.
        step.number = option.command != nullptr ? ++*place.commands : *place.commands + 1;
    }
    line.steps.push_back(std::move(step));
}

// One line of a saved-steps file: an option that may stand there and
// exactly its values; throws the message when it is wrong. Answers whether
// it is a setting of the export.
bool TakeStepLine(const StepFileLine& words, CommandLine& line, const Place& place)
{
    const QString& word = words.words.front();
    if (!word.startsWith(u"--"_s)) {
        throw Error(
            u"\"%1\" ist keine Option; eine Datei zum Laden gehört in den Aufruf, nicht in die Arbeitsschritte."_s
                .arg(word));
    }
    const std::optional<Option> option = FindOption(word);
    if (!option) {
        throw Error(u"Unbekannte Option: %1"_s.arg(word));
    }
    if (option->setting != nullptr && !option->setting->inStepFile) {
        throw Error(u"%1 gehört in den Aufruf, nicht in die Arbeitsschritte."_s.arg(word));
    }
    const qsizetype given = words.words.size() - 1;
    if (given < option->values) {
        throw Error(u"Zu %1 fehlt ein Wert"_s.arg(word));
    }
    if (given > option->values) {
        throw Error(u"Zu viele Werte für %1: %2"_s.arg(
            word, words.words.mid(1 + option->values).join(u' ')));
    }
    Take(*option, words.words.mid(1), line, place);
    return IsExportOption(*option);
}

} // namespace

void AddStepFile(const QString& path, CommandLine& line)
{
    AddStepLines(ReadStepFile(path), path, line);
}

void AddStepLines(const std::vector<StepFileLine>& lines, const QString& file, CommandLine& line)
{
    // The entries of a file belong to the commands of that file.
    QStringList entries = std::exchange(line.entries, {});
    std::vector<int> entryLines = std::exchange(line.entryLines, {});
    int commands = 0;
    bool ofExport = false;
    for (const StepFileLine& words : lines) {
        try {
            ofExport = TakeStepLine(words, line, {file, words.number, &commands}) || ofExport;
        } catch (const Error& e) {
            // The line that is wrong is named with its file and number.
            throw Error(StepLineMessage(file, words.number, e.Message()));
        }
    }
    if (!line.entryLines.empty()) {
        throw Error(StepLineMessage(file, line.entryLines.back(), EntriesLeftMessage()));
    }
    line.entries = std::move(entries);
    line.entryLines = std::move(entryLines);
    if (!ofExport) {
        line.silentOnExport += file;
    }
}

void ParseOptions(const QStringList& args, CommandLine& line)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (!arg.startsWith(u"--"_s) || arg == u"--"_s) {
            if (!line.file.isEmpty()) {
                throw Error(u"Nur eine DATEI, bitte: %1"_s.arg(arg));
            }
            // After "--" the next word is the file even when it begins with dashes itself, as in
            // "-- --a.csv".
            line.file = arg == u"--"_s && i + 1 < args.size() ? args[++i] : arg;
            continue;
        }
        const std::optional<Option> option = FindOption(arg);
        if (!option) {
            throw Error(u"Unbekannte Option: %1"_s.arg(arg));
        }
        // The last value stands at i + values: of 3 words, an option at 1 may have one value (2 <
        // 3) but not two (3 >= 3).
        if (i + option->values >= args.size()) {
            throw Error(u"Zu %1 fehlt ein Wert"_s.arg(arg));
        }
        const QStringList values = args.mid(i + 1, option->values);
        i += option->values;
        Take(*option, values, line, {});
    }
    if (!line.entryLines.empty()) {
        throw Error(EntriesLeftMessage());
    }
    if (line.file.isEmpty()) {
        throw Error(u"Keine DATEI angegeben"_s);
    }
}

} // namespace tabulon
