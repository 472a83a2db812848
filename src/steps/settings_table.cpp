/*
 * Keeps a table that describes the settings of the load and the export, and the functions that
 * look things up in it. On the way in, an entry's `apply` writes the values of an option into a
 * CommandLine, and `given` reads them back for settings with a control. On the way out, `record`
 * picks the values from RecordedSettings, and RecordSettings puts the option's name before them to
 * make a saved line. ExportSummary and SilentStepsNotice put the same settings into words for the
 * user. The table is built once and never changed, and its order is the order of the saved lines.
 */
#include "steps/settings_table.h"

#include "model/error.h"
#include "model/integer_text.h"
#include "shop/category_mapping_file.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

using Saved = Setting::Saved;

// The saved line of a flag: written when it is set.
std::optional<QStringList> FlagLine(bool set)
{
    // An empty list and nothing mean different things here: the empty list is an option without
    // values, so RecordSettings writes a line with "--utf8" alone, while nothing leaves the line
    // out.
    return set ? std::optional(QStringList()) : std::nullopt;
}

// The saved line of a setting with one value: written when there is one.
std::optional<QStringList> ValueLine(const QString& value)
{
    // Empty text counts as not chosen, so no option with an empty value is ever written. A sheet
    // "Preise" gives the one value "Preise", which becomes the line "--blatt Preise".
    return value.isEmpty() ? std::nullopt : std::optional(QStringList{value});
}

} // namespace

// The functions of an entry are lambdas without captures, since Setting holds plain function
// pointers; all they work on comes through their parameters. The members of an entry must stand in
// the order in which Setting declares them, as designated initializers demand. A member left out
// keeps its default, so a function that does not apply is null: the key column has no `apply`, the
// export folder has no `given` and no `record`.
const std::vector<Setting>& Settings()
{
    // Built at the first call and kept until the program ends, so references to an entry, such as
    // those SettingOf returns, stay valid.
    static const std::vector<Setting> settings = {
        {
            .id = SettingId::Utf8,
            .windowName = "RadioButton1",
            .caption = u"UTF-8"_s,
            .control = Setting::Control::RadioButton,
            .option = u"--utf8"_s,
            .usage = u"Datei ohne Byte-Order-Mark als UTF-8 lesen (\"UTF-8\")"_s,
            .inStepFile = true,
            .apply = [](CommandLine& line, const QStringList&) { line.readAs = ReadAs::Utf8; },
            .given = [](const CommandLine& line) { return FlagLine(line.readAs == ReadAs::Utf8); },
            .saved = Saved::WithLoad,
            .record = [](const RecordedSettings& r) { return FlagLine(r.readAs == ReadAs::Utf8); },
        },
        {
            .id = SettingId::Ansi,
            .windowName = "RadioButton2",
            .caption = u"Ansi"_s,
            .control = Setting::Control::RadioButton,
            .option = u"--ansi"_s,
            .usage =
                u"Datei ohne Byte-Order-Mark als Windows-1252 lesen (\"Ansi\"); ohne --utf8 und --ansi wird sie als UTF-8 gelesen, wenn sie durchweg gültiges UTF-8 ist, sonst als Windows-1252"_s,
            .inStepFile = true,
            .apply = [](CommandLine& line, const QStringList&) { line.readAs = ReadAs::Ansi; },
            .given = [](const CommandLine& line) { return FlagLine(line.readAs == ReadAs::Ansi); },
            .saved = Saved::WithLoad,
            .record = [](const RecordedSettings& r) { return FlagLine(r.readAs == ReadAs::Ansi); },
        },
        {
            .id = SettingId::Sheet,
            .option = u"--blatt"_s,
            .valueNames = u"NAME"_s,
            .usage =
                u"bei einer Arbeitsmappe (.xlsx, .xlsm, .ods) das Blatt NAME laden (Vorgabe: das erste)"_s,
            .inStepFile = true,
            .apply = [](CommandLine& line,
                        const QStringList& values) { line.choice.sheet = values[0]; },
            .saved = Saved::WithLoad,
            .record = [](const RecordedSettings& r) { return ValueLine(r.choice.sheet); },
        },
        {
            .id = SettingId::Entry,
            .option = u"--eintrag"_s,
            .valueNames = u"NAME"_s,
            .usage = u"bei einem ZIP-Archiv mit mehreren CSV-Dateien die Datei NAME darin laden"_s,
            .inStepFile = true,
            .apply = [](CommandLine& line,
                        const QStringList& values) { line.choice.entry = values[0]; },
            .saved = Saved::WithLoad,
            .record = [](const RecordedSettings& r) { return ValueLine(r.choice.entry); },
        },
        {
            .id = SettingId::Folder,
            .option = u"--ausgabe"_s,
            .valueNames = u"ORDNER"_s,
            .usage =
                u"Exportordner (Vorgabe: beim installierten Programm \"Tabulonconverter/export\" "
                u"in "
                "den Dokumenten, sonst \"export\" neben dem Programm, wo es das anlegen kann)"_s,
            .apply = [](CommandLine& line, const QStringList& values) { line.folder = values[0]; },
        },
        {
            .id = SettingId::Split,
            .windowName = "CheckBox1",
            .caption = u"teile die Daten bei:"_s,
            .control = Setting::Control::CheckBox,
            .field = FieldId::SplitLines,
            .inStepFile = true,
            .apply = [](CommandLine& line, const QStringList&) { line.split = true; },
            .given = [](const CommandLine& line) { return FlagLine(line.split); },
            .saved = Saved::WithExport,
            .record =
                [](const RecordedSettings& r) {
                    // The number of lines may stand in its field while the box is not ticked. It
                    // is recorded only with the tick, because the field's option, once read back,
                    // would set the split as well.
                    if (!r.exportSettings.split) {
                        return std::optional<QStringList>();
                    }
                    // Only the value is returned. The entry has no option of its own, so
                    // RecordSettings takes the name from the field: a split at 500 becomes
                    // "--teilen 500".
                    return std::optional(QStringList{r.exportSettings.splitLines.text});
                },
        },
        {
            .id = SettingId::ExportFiltered,
            .windowName = "gefilterteDaten1",
            .caption = u"gefilterte Daten"_s,
            .option = u"--export-gefiltert"_s,
            .usage = u"die gefilterten Daten exportieren"_s,
            .inStepFile = true,
            .apply = [](CommandLine& line, const QStringList&) { line.exportFiltered = true; },
            .saved = Saved::WithExport,
            .record = [](const RecordedSettings& r) { return FlagLine(r.exportSettings.filtered); },
        },
        {
            .id = SettingId::ExportFor,
            .windowName = "ComboBox1",
            .caption = u"Export für:"_s,
            .control = Setting::Control::List,
            .choices = {ImporterOptionValue(Importer::Plugin),
                        ImporterOptionValue(Importer::WooCommerce)},
            .choiceCaptions = {ImporterCaption(Importer::Plugin),
                               ImporterCaption(Importer::WooCommerce)},
            .option = u"--export-fuer"_s,
            .valueNames = u"IMPORTER"_s,
            .usage =
                u"für welchen Importer exportiert wird: \"plugin\" (Vorgabe: ein Import-Plugin, "
                "Listen mit |) oder \"woocommerce\" (der Produkt-Importer von WooCommerce: seine "
                "Spaltennamen, Kategorien \"A > B\", Bilder und Tags mit Komma)"_s,
            .inStepFile = true,
            .apply =
                [](CommandLine& line, const QStringList& values) {
                    // The parsed value goes straight into `line`, where nothing normally means
                    // that the option was not given. Directly after this call nothing can only
                    // mean an unknown word, and that is refused with the text as typed.
                    line.importer = ImporterOfOptionValue(values[0]);
                    if (!line.importer) {
                        throw Error(
                            u"--export-fuer kennt \"plugin\" und \"woocommerce\", nicht: %1"_s.arg(
                                values[0]));
                    }
                },
            .given =
                [](const CommandLine& line) {
                    // Tells "not given" apart from the default: a line that names "plugin"
                    // outright answers with that value, a line without the option answers nothing,
                    // although ExportSettingsOf exports for the plugin in both cases.
                    if (!line.importer) {
                        return std::optional<QStringList>();
                    }
                    return std::optional(QStringList{ImporterOptionValue(*line.importer)});
                },
            .saved = Saved::WithExport,
            .record =
                [](const RecordedSettings& r) {
                    const Importer importer = r.exportSettings.importer;
                    // The plugin is what an export without this option is for, so it needs no
                    // line. Unlike `given`, this cannot tell whether the user chose it, since
                    // ExportSettings always holds an importer.
                    if (importer == Importer::Plugin) {
                        return std::optional<QStringList>();
                    }
                    return std::optional(QStringList{ImporterOptionValue(importer)});
                },
        },
        {
            .id = SettingId::OnlyChanges,
            .windowName = "CheckBox2",
            .caption = u"nur Änderungen"_s,
            .control = Setting::Control::CheckBox,
            .option = u"--nur-aenderungen"_s,
            .usage =
                u"nur exportieren, was sich seit dem letzten Export in den Ordner geändert hat "
                "(neue, geänderte und entfernte Zeilen, erkannt an der Schlüsselspalte); ohne "
                "gültigen Exportstand im Ordner wird alles exportiert"_s,
            .inStepFile = true,
            .apply = [](CommandLine& line, const QStringList&) { line.onlyChanges = true; },
            .given = [](const CommandLine& line) { return FlagLine(line.onlyChanges); },
            .saved = Saved::WithExport,
            .record =
                [](const RecordedSettings& r) { return FlagLine(r.exportSettings.onlyChanges); },
        },
        {
            .id = SettingId::OnlyMapped,
            .windowName = "CheckBox3",
            .caption = u"nur zugeordnete Kategorien"_s,
            .control = Setting::Control::CheckBox,
            .option = u"--nur-zugeordnete"_s,
            .usage =
                u"die Zeilen, deren Kategorie bei \"Kategorien zuordnen\" keinen Eintrag hatte, "
                "nicht exportieren (wie viele, sagt der Export)"_s,
            .inStepFile = true,
            .apply = [](CommandLine& line, const QStringList&) { line.onlyMapped = true; },
            .given = [](const CommandLine& line) { return FlagLine(line.onlyMapped); },
            .saved = Saved::WithExport,
            .record =
                [](const RecordedSettings& r) { return FlagLine(r.exportSettings.onlyMapped); },
        },
        {
            // "Schlüsselspalte", a field; its option is the field's.
            .id = SettingId::KeyColumn,
            .field = FieldId::KeyColumn,
            .inStepFile = true,
            .saved = Saved::WithExport,
            .record =
                [](const RecordedSettings& r) { return ValueLine(r.exportSettings.keyColumn); },
        },
        {
            .id = SettingId::RemoveLimit,
            .option = u"--entfernen-bis"_s,
            .valueNames = u"PROZENT"_s,
            .usage =
                u"\"nur Änderungen\" darf bis zu PROZENT der Produkte des letzten Exports "
                "entfernen (ohne die Option 25); ein Export, der mehr entfernen würde, schreibt "
                "nichts (Rückgabe 1)"_s,
            .apply =
                [](CommandLine& line, const QStringList& values) {
                    // Blanks around the number are dropped before it is parsed, but the message
                    // below quotes the value as it was typed.
                    const std::optional<int> percent = TryParseInteger(values[0].trimmed());
                    // Both ends are allowed: 0 and 100 pass, -1 and 101 are refused, and so is
                    // text that is no number. The test for a missing number has to come first, as
                    // the comparisons read the value.
                    if (!percent || *percent < 0 || *percent > 100) {
                        throw Error(u"--entfernen-bis braucht eine Zahl von 0 bis 100: %1"_s.arg(
                            values[0]));
                    }
                    // Set only after the checks, so a refused value leaves an earlier limit in
                    // place. Without the option the member stays empty and ExportSettingsOf puts
                    // in kDefaultRemoveLimit.
                    line.removeLimit = *percent;
                },
        },
        {
            .id = SettingId::AllowLetterChanges,
            .option = u"--zeichen-erlauben"_s,
            .usage =
                u"\"nur Änderungen\" darf auch exportieren, wenn sich die meisten Zeilen nur in "
                "Buchstaben jenseits von ASCII (ä, ö, ü …) geändert haben; sonst schreibt ein "
                "solcher Export nichts (Rückgabe 1), da die Datei meist in einer anderen "
                "Kodierung gelesen wurde als beim letzten Export"_s,
            .apply = [](CommandLine& line, const QStringList&) { line.allowLetterChanges = true; },
        },
        {
            .id = SettingId::Check,
            .option = u"--pruefen"_s,
            .usage =
                u"die Daten vor dem Export prüfen, wie es \"Prüfen\" tut: jeder Befund eine Zeile "
                u"auf "
                "der Standardfehlerausgabe; bei einem Fehler wird nichts geschrieben (Rückgabe 1)"_s,
            .inStepFile = true,
            .apply = [](CommandLine& line, const QStringList&) { line.check = true; },
            .saved = Saved::WithExport,
            .record = [](const RecordedSettings& r) { return FlagLine(r.exportSettings.check); },
        },
        {
            .id = SettingId::Random,
            .option = u"--zufall"_s,
            .valueNames = u"N"_s,
            .usage = u"feste Zufallsquelle für \"Tagge Daten\": gleiche Datei, gleiche Tags"_s,
            .inStepFile = true,
            .apply =
                [](CommandLine& line, const QStringList& values) {
                    bool ok = false;
                    // Read in 64 bits although the tick has 32, so that a number too large is seen
                    // and refused instead of being cut down to another tick. Text that is no
                    // number, or too long even for 64 bits, clears `ok`.
                    const qint64 tick = values[0].toLongLong(&ok);
                    if (!ok || tick < 0 || tick > 0xFFFFFFFFLL) {
                        throw Error(u"--zufall braucht eine Zahl von 0 bis 4294967295: %1"_s.arg(
                            values[0]));
                    }
                    // Loses nothing, because the range was checked above: 4294967295 still fits
                    // into 32 bits, and 4294967296 has been refused.
                    line.firstTick = static_cast<quint32>(tick);
                },
            // The tags of "Tagge Daten" as the window drew them.
            .saved = Saved::WithLoad,
            .record =
                [](const RecordedSettings& r) {
                    // Nothing is recorded when there is no first tick. Otherwise it is written in
                    // decimal, the form `apply` reads back, so a first tick of 12345 returns as
                    // the same number.
                    if (!r.firstTick) {
                        return std::optional<QStringList>();
                    }
                    return std::optional(QStringList{QString::number(*r.firstTick)});
                },
        },
        {
            .id = SettingId::MappingFile,
            .option = u"--zuordnung"_s,
            .valueNames = u"DATEI"_s,
            .usage =
                u"die Kategorien der Kategorie-Spalte nach der Zuordnung in DATEI (CSV mit den "
                "Spalten \"Lieferant\" und \"Shop\", wie \"Zuordnung speichern\" sie schreibt) "
                "ersetzen, an dieser Stelle, wie --kategorien-zuordnen"_s,
            .apply =
                [](CommandLine& line, const QStringList& values) {
                    // The file is read while the options are parsed, not when the step runs. What
                    // is in it at that moment is what the step will use.
                    const CategoryMapping mapping = ReadCategoryMappingFile(values[0]);
                    line.steps.push_back({nullptr,
                                          &CommandOf(CommandId::MapCategories),
                                          CategoryMapping::ValuesOf(mapping.Entries()),
                                          {},
                                          0,
                                          0});
                },
        },
        {
            .id = SettingId::StepFile,
            .option = u"--schritte"_s,
            .valueNames = u"DATEI"_s,
            .usage =
                u"die Arbeitsschritte der DATEI (*.schritte) an dieser Stelle ausführen, als wären sie hier eingetippt"_s,
            .apply = [](CommandLine& line,
                        const QStringList& values) { AddStepFile(values[0], line); },
        },
    };
    return settings;
}

// Finds the entry by its id with a linear search, so the order of the table need not follow the
// enum.
const Setting& SettingOf(SettingId id)
{
    // The result is used without a test for "not found", which rests on a rule: each SettingId has
    // an entry in the table. Whoever adds an id must add its entry too.
    return *std::ranges::find(Settings(), id, &Setting::id);
}

// Joins the parts with commas in a fixed order that is not the table's: importer, changes, mapped
// categories, key column, check, split, and last which rows. For WooCommerce with changes only,
// key column 9 and a split at 500 it gives "WooCommerce-Importer, nur Änderungen, Schlüsselspalte
// 9, teile die Daten bei: 500, alle Daten". The remove limit and the permission for changed
// letters are not named.
QString ExportSummary(const ExportSettings& settings)
{
    // The importer's caption without what it adds in brackets.
    const QString caption = ImporterCaption(settings.importer);
    // A caption without " (" stays whole: indexOf then gives -1, and left() returns the entire
    // text for a negative length.
    QStringList parts{caption.left(caption.indexOf(u" ("_s))};
    if (settings.onlyChanges) {
        parts += SettingOf(SettingId::OnlyChanges).caption;
    }
    if (settings.onlyMapped) {
        parts += SettingOf(SettingId::OnlyMapped).caption;
    }
    // An empty key column means that the column with the role SKU is used, so there is no number
    // to name.
    if (!settings.keyColumn.isEmpty()) {
        parts += u"Schlüsselspalte %1"_s.arg(settings.keyColumn);
    }
    if (settings.check) {
        parts += u"Prüfen"_s;
    }
    if (settings.split) {
        parts += SettingOf(SettingId::Split).caption + u' ' + settings.splitLines.text;
    }
    // Named in either case, unlike the parts above, so the summary always says which rows are
    // exported.
    parts += settings.filtered ? u"gefilterte Daten"_s : u"alle Daten"_s;
    return parts.join(u", "_s);
}

QString SilentStepsNotice(const ExportSettings& used)
{
    return u"Die Arbeitsschritte sagen nichts zum Export: %1"_s.arg(ExportSummary(used));
}

// Expects WithLoad or WithExport. Entries marked Never have no `record`, and it is called here
// without a test for null; an entry that gets one of the other two marks must therefore bring its
// `record`. For WooCommerce with changes only and the check, WithExport gives three lines:
// "--export-fuer woocommerce", "--nur-aenderungen" and "--pruefen".
QList<QStringList> RecordSettings(Setting::Saved where, const RecordedSettings& recorded)
{
    QList<QStringList> lines;
    for (const Setting& setting : Settings()) {
        if (setting.saved != where) {
            continue;
        }
        // Tests whether there is a list, not whether it holds anything: a flag that is set gives
        // an empty list and still gets its line.
        if (const std::optional<QStringList> values = setting.record(recorded)) {
            // Option and values are joined to one list first, which is then appended as a single
            // line. A setting with a field goes by the field's option, since its own is empty.
            lines += QStringList{setting.field ? FieldOf(*setting.field).option : setting.option} +
                     *values;
        }
    }
    return lines;
}

} // namespace tabulon
