#include "steps/command_line.h"

#include "model/error.h"
#include "steps/step_file.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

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
    if (option.setting != nullptr) {
        return option.setting->apply(line, values);
    }
    if (option.command != nullptr && option.command->id == CommandId::SetRole &&
        !RoleOfName(values.value(1))) {
        QStringList names = {u"keine"_s};
        for (const Role role : KnownRoles()) {
            names += WooCommerceHeader(role);
        }
        return u"--rolle kennt keine Rolle \"%1\"; bekannt sind: %2 (oder die Rolle auf Deutsch, wie sie die Liste zeigt)"_s
            .arg(values.value(1), names.join(u", "_s));
    }
    line.split = line.split || (option.field != nullptr && option.field->id == FieldId::SplitLines);
    Step step{option.field, option.command, values, place.file, place.line, 0};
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
         u"Exportordner (Vorgabe: beim installierten Programm \"Tabulonconverter/export\" in "
         "den Dokumenten, sonst \"export\" neben dem Programm, wo es das anlegen kann)"_s,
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
        {u"--export-fuer"_s, u"IMPORTER"_s,
         u"für welchen Importer exportiert wird: \"plugin\" (Vorgabe: ein Import-Plugin, "
         "Listen mit |) oder \"woocommerce\" (der Produkt-Importer von WooCommerce: seine "
         "Spaltennamen, Kategorien \"A > B\", Bilder und Tags mit Komma)"_s,
         true,
         [](CommandLine& line, const QStringList& values) -> std::optional<QString> {
             line.importer = ImporterOfOptionValue(values[0]);
             if (!line.importer) {
                 return u"--export-fuer kennt \"plugin\" und \"woocommerce\", nicht: %1"_s.arg(
                     values[0]);
             }
             return std::nullopt;
         }},
        {u"--pruefen"_s,
         {},
         u"die Daten vor dem Export prüfen, wie es \"Prüfen\" tut: jeder Befund eine Zeile auf "
         "der Standardfehlerausgabe; bei einem Fehler wird nichts geschrieben (Rückgabe 1)"_s,
         true,
         [](CommandLine& line, const QStringList&) -> std::optional<QString> {
             line.check = true;
             return std::nullopt;
         }},
        {u"--zufall"_s, u"N"_s,
         u"feste Zufallsquelle für \"Tagge Daten\": gleiche Datei, gleiche Tags"_s, true,
         [](CommandLine& line, const QStringList& values) -> std::optional<QString> {
             bool ok = false;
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

} // namespace tabulon
