#pragma once

#include "commands/command_table.h"
#include "csv/csv_import.h"
#include "csv/feed_file.h"
#include "shop/importer.h"
#include "steps/export_settings.h"
#include "steps/step_file.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tabulon {

// One step as the batch program and "Arbeitsschritte anwenden" run it: a
// field set as typing would, or a command run as a click would.
struct Step {
    const Field* field = nullptr;
    const Command* command = nullptr;
    QStringList values;
    // Where the step was written: the saved-steps file and its line; no file
    // for the command line.
    QString file;
    int line = 0;
    // The commands of one saved-steps file count from 1; "@K" in a column
    // value names the column that command K appended.
    int number = 0;
};

// The options of the batch program, from its command line and from the
// saved-steps files named there: the file, the load and the export, and the
// steps in order.
struct CommandLine {
    QString file;
    ReadAs readAs = ReadAs::Automatic;
    FeedChoice choice; // --blatt, --eintrag
    QString folder;
    bool split = false;
    bool exportFiltered = false;
    bool onlyChanges = false; // --nur-aenderungen
    bool onlyMapped = false;  // --nur-zugeordnete
    // --export-fuer; nothing: not given (the export is for the import plugin).
    std::optional<Importer> importer;
    // --pruefen: the table is checked before the export.
    bool check = false;
    std::optional<quint32> firstTick;
    // --entfernen-bis: the share of the last export's products an export may
    // remove, in percent; a decision of the job, never of saved steps.
    std::optional<int> removeLimit;
    // --zeichen-erlauben: an export of changes may change most rows in
    // their letters beyond ASCII alone; a decision of the job too.
    bool allowLetterChanges = false;
    std::vector<Step> steps;
    // The files of saved steps that hold no setting of the export.
    QStringList silentOnExport;
    // The entries read for the command that follows them
    // (--zuordnung-eintrag before --kategorien-zuordnen), with their places.
    QStringList entries;
    std::vector<int> entryLines;
};

// The export the command line asks for, once the steps have left `fields`.
[[nodiscard]] inline ExportSettings ExportSettingsOf(const CommandLine& line,
                                                     const FieldTexts& fields)
{
    ExportSettings chosen;
    chosen.importer = line.importer.value_or(Importer::Plugin);
    chosen.filtered = line.exportFiltered;
    chosen.split = line.split;
    chosen.onlyChanges = line.onlyChanges;
    chosen.onlyMapped = line.onlyMapped;
    chosen.check = line.check;
    chosen.removeLimit = line.removeLimit.value_or(kDefaultRemoveLimit);
    chosen.allowLetterChanges = line.allowLetterChanges;
    return WithFields(chosen, fields);
}

// Reads `args` into `line`, "--schritte DATEI" as the options of that file
// at its place; throws the message when they are wrong. A line of a file
// that is wrong is named with its number.
void ParseOptions(const QStringList& args, CommandLine& line);
// Reads the saved-steps file `path` into `line` as if its options were
// typed; throws the message when it cannot be read or a line is wrong.
void AddStepFile(const QString& path, CommandLine& line);
// The same for the lines of such a file, read already; `file` names it.
void AddStepLines(const std::vector<StepFileLine>& lines, const QString& file, CommandLine& line);

} // namespace tabulon
