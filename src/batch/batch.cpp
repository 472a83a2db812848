#include "batch/batch.h"

#include "commands/command_table.h"
#include "csv/csv_export.h"
#include "csv/csv_import.h"
#include "model/error.h"
#include "model/grid.h"

#include <QDir>
#include <QTextStream>

#include <algorithm>
#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

const QString kShortUsage = u"Aufruf: tabulonconverter-batch [OPTIONEN] DATEI\n"
                            "Alle Optionen: tabulonconverter-batch --help\n"_s;

const QString kUsageHead = uR"(Aufruf: tabulonconverter-batch [OPTIONEN] DATEI

Bereitet eine Produktliste ohne Fenster vor, wie es der Tabulonconverter tut:
DATEI wird wie mit "Laden" gelesen, dann laufen die Optionen von links nach
rechts (Felder setzen wie Eintippen, Befehle wie ein Klick), zuletzt wird wie
mit "alle Daten" exportiert. Jedes Feld beginnt mit dem Wert des Fensters.
)"_s;

const QString kUsageTail = uR"(
Meldungen gehen auf die Standardausgabe, Fehler auf die Standardfehlerausgabe.
Rückgabe: 0 fertig, 1 ein Befehl ist fehlgeschlagen (nichts exportiert),
2 falscher Aufruf.

Beispiel (jede Nacht um 3 Uhr):
  0 3 * * * tabulonconverter-batch --utf8 --ausgabe /srv/shop/import \
      --db-erweitern --konvertiere --preisspalte 8 --preis-clean \
      --produktname-spalte 4 --tagge --zufall 1 --teilen 1500 /srv/feeds/lieferant.csv
)"_s;

// One step of the command line, run in order after the load: a field set
// or a command run.
struct Step {
    const Field* field = nullptr;
    const Command* command = nullptr;
    QStringList values;
};

struct CommandLine {
    QString file;
    ReadAs readAs = ReadAs::Automatic;
    QString folder;
    bool split = false;
    bool exportFiltered = false;
    std::optional<quint32> firstTick;
    std::vector<Step> steps;
};

// An option of the load and the export, which the window has as its radio
// buttons, check box and menu items. Answers an error message when its
// values are wrong.
struct Setting {
    QString option;
    QString valueNames;
    QString usage;
    std::optional<QString> (*apply)(CommandLine& line, const QStringList& values);
};

const std::vector<Setting>& Settings()
{
    static const std::vector<Setting> settings = {
        {u"--utf8"_s,
         {},
         u"Datei ohne Byte-Order-Mark als UTF-8 lesen (\"UTF-8\")"_s,
         [](CommandLine& line, const QStringList&) -> std::optional<QString> {
             line.readAs = ReadAs::Utf8;
             return std::nullopt;
         }},
        {u"--ansi"_s,
         {},
         u"Datei ohne Byte-Order-Mark als Windows-1252 lesen (\"Ansi\"); ohne --utf8 und --ansi wird sie als UTF-8 gelesen, wenn sie durchweg gültiges UTF-8 ist, sonst als Windows-1252"_s,
         [](CommandLine& line, const QStringList&) -> std::optional<QString> {
             line.readAs = ReadAs::Ansi;
             return std::nullopt;
         }},
        {u"--ausgabe"_s, u"ORDNER"_s,
         u"Exportordner (Vorgabe: \"export\" neben dem Programm, sonst "
         "\"Tabulonconverter/export\" in den Dokumenten)"_s,
         [](CommandLine& line, const QStringList& values) -> std::optional<QString> {
             line.folder = values[0];
             return std::nullopt;
         }},
        {u"--export-gefiltert"_s,
         {},
         u"die gefilterten Daten exportieren"_s,
         [](CommandLine& line, const QStringList&) -> std::optional<QString> {
             line.exportFiltered = true;
             return std::nullopt;
         }},
        {u"--zufall"_s, u"N"_s,
         u"feste Zufallsquelle für \"Tagge Daten\": gleiche Datei, gleiche Tags"_s,
         [](CommandLine& line, const QStringList& values) -> std::optional<QString> {
             bool ok = false;
             const qint64 tick = values[0].toLongLong(&ok);
             if (!ok || tick < 0 || tick > 0xFFFFFFFFLL) {
                 return u"--zufall braucht eine Zahl von 0 bis 4294967295: %1"_s.arg(values[0]);
             }
             line.firstTick = static_cast<quint32>(tick);
             return std::nullopt;
         }},
    };
    return settings;
}

qsizetype ValueCount(const QString& valueNames)
{
    return valueNames.isEmpty() ? 0 : valueNames.count(u' ') + 1;
}

// "  --option VALUES   usage", the usage in a column of its own.
QString UsageLine(const QString& option, const QString& valueNames, const QString& usage)
{
    constexpr qsizetype kColumn = 25;
    QString head = u"  "_s + option;
    if (!valueNames.isEmpty()) {
        head += u' ' + valueNames;
    }
    if (usage.isEmpty()) {
        return head + u'\n';
    }
    head += u' ';
    if (head.size() > kColumn) {
        return head.chopped(1) + u'\n' + QString(kColumn + 2, u' ') + usage + u'\n';
    }
    return head.leftJustified(kColumn + 2) + usage + u'\n';
}

QString Usage()
{
    QString text = kUsageHead + u"\nLaden und Export:\n"_s;
    for (const Setting& setting : Settings()) {
        text += UsageLine(setting.option, setting.valueNames, setting.usage);
    }
    text += u"\nFelder:\n"_s;
    for (const Field& field : Fields()) {
        text += UsageLine(field.option, field.valueName,
                          field.usage + u" ("_s +
                              (field.defaultText.isEmpty() ? u"leer"_s : field.defaultText) + u')');
    }
    text += u"\nBefehle:\n"_s;
    for (const Command& command : Commands()) {
        QString usage = u'"' + command.title + u'"';
        if (!command.usage.isEmpty()) {
            usage += u' ' + command.usage;
        }
        QStringList reads;
        for (const FieldId id : command.reads) {
            reads += FieldOf(id).option;
        }
        if (!reads.isEmpty()) {
            usage += u"; liest "_s + reads.join(u", "_s);
        }
        text += UsageLine(command.option, command.valueNames, usage);
    }
    return text + kUsageTail;
}

// Parses the command line; an error message when it is wrong.
std::optional<QString> Parse(const QStringList& args, CommandLine& line)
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
        const auto field = std::ranges::find(Fields(), arg, &Field::option);
        const auto command = std::ranges::find(Commands(), arg, &Command::option);
        const auto setting = std::ranges::find(Settings(), arg, &Setting::option);
        qsizetype count = 0;
        if (field != Fields().end()) {
            count = 1;
        } else if (command != Commands().end()) {
            count = ValueCount(command->valueNames);
        } else if (setting != Settings().end()) {
            count = ValueCount(setting->valueNames);
        } else {
            return u"Unbekannte Option: %1"_s.arg(arg);
        }
        if (i + count >= args.size()) {
            return u"Zu %1 fehlt ein Wert"_s.arg(arg);
        }
        const QStringList values = args.mid(i + 1, count);
        i += count;
        if (setting != Settings().end()) {
            if (std::optional<QString> wrong = setting->apply(line, values)) {
                return wrong;
            }
        } else {
            line.split =
                line.split || (field != Fields().end() && field->id == FieldId::SplitLines);
            line.steps.push_back({field != Fields().end() ? &*field : nullptr,
                                  command != Commands().end() ? &*command : nullptr, values});
        }
    }
    if (line.file.isEmpty()) {
        return u"Keine DATEI angegeben"_s;
    }
    return std::nullopt;
}

Progress ProgressLine(const BatchIo& io, const QString& what)
{
    if (!io.showProgress) {
        return {};
    }
    return [&io, what, shown = -1](qint64 done, qint64 total) mutable {
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        if (percent != shown) {
            shown = percent;
            *io.err << '\r' << what << ' ' << percent << " %" << (percent == 100 ? "\n" : "");
            io.err->flush();
        }
        return true;
    };
}

} // namespace

int RunBatch(const QStringList& args, const BatchIo& io)
{
    QTextStream& out = *io.out;
    QTextStream& err = *io.err;
    if (args.contains(u"--help"_s) || args.contains(u"-h"_s)) {
        out << Usage();
        return 0;
    }
    CommandLine line;
    if (const std::optional<QString> wrong = Parse(args, line)) {
        err << *wrong << '\n' << kShortUsage;
        return 2;
    }

    quint32 tick = line.firstTick.value_or(0);
    const TickSource ticks =
        line.firstTick ? TickSource([&tick] { return tick++; }) : SystemTicks();
    FieldTexts fields;
    Grid loaded;
    Grid filtered;
    try {
        ImportOptions options;
        options.readAs = line.readAs;
        options.progress = ProgressLine(io, u"Lade Datei ..."_s);
        std::optional<ImportResult> result = ImportCsvFile(line.file, options);
        loaded = std::move(result->table);

        for (const Step& step : line.steps) {
            if (step.field != nullptr) {
                fields.Set(step.field->id, step.values[0]);
                continue;
            }
            const Command& command = *step.command;
            const CommandInput input{fields, step.values, ticks, {}};
            if (command.change != nullptr) {
                (void)command.change(loaded, input);
            } else {
                (void)command.filter(loaded, filtered, input);
            }
            if (!command.notice.isEmpty()) {
                out << command.notice << '\n';
            }
        }

        ExportOptions exportOptions;
        exportOptions.folder =
            line.folder.isEmpty() ? MakeExportFolder(io.programDir, io.documentsDir) : line.folder;
        exportOptions.split = line.split;
        exportOptions.splitSize = fields[FieldId::SplitLines];
        exportOptions.progress = ProgressLine(io, u"Exportiere ..."_s);
        const std::optional<ExportResult> exported =
            ExportTable(line.exportFiltered ? filtered : loaded, exportOptions);
        if (exportOptions.split) {
            out << SplitNotice() << '\n';
        }
        out << ExportNotice(exported->file) << '\n';
    } catch (const Error& e) {
        err << ErrorBoxText(e.Message()) << '\n';
        return 1;
    } catch (const std::bad_alloc&) {
        // As the window shows it; nothing has been exported.
        err << ErrorBoxText(OutOfMemoryText()) << '\n';
        return 1;
    }
    return 0;
}

} // namespace tabulon
