#pragma once

#include "columns/tag_generator.h"
#include "commands/command_table.h"
#include "csv/csv_import.h"
#include "model/progress.h"
#include "steps/step_file.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tabulon {

class Grid;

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
    QString folder;
    bool split = false;
    bool exportFiltered = false;
    std::optional<quint32> firstTick;
    std::vector<Step> steps;
};

// An option of the load and the export, which the window has as its radio
// buttons, check box and menu items. Answers an error message when its
// values are wrong. `inStepFile`: it may stand in a saved-steps file.
struct Setting {
    QString option;
    QString valueNames;
    QString usage;
    bool inStepFile;
    std::optional<QString> (*apply)(CommandLine& line, const QStringList& values);
};
[[nodiscard]] const std::vector<Setting>& Settings();

// Reads `args` into `line`, "--schritte DATEI" as the options of that file
// at its place; an error message when they are wrong. A line of a file
// that is wrong is named with its number.
[[nodiscard]] std::optional<QString> ParseOptions(const QStringList& args, CommandLine& line);
// Reads the saved-steps file `path` into `line` as if its options were
// typed; an error message when it cannot be read or a line is wrong.
[[nodiscard]] std::optional<QString> AddStepFile(const QString& path, CommandLine& line);
// The same for the lines of such a file, read already; `file` names it.
[[nodiscard]] std::optional<QString> AddStepLines(const std::vector<StepFileLine>& lines,
                                                  const QString& file, CommandLine& line);

// How a step names a column of the loaded data:
//   "9"          the column at 9, as today;
//   "9=Preis"    the column headed "Preis" (the header without the " (n)"
//                the load appends), which stood at 9 when it was recorded;
//   "9=@4"       the column that command 4 of the same file appended, which
//                stood at 9 ("@4.2": the second of the columns it appended).
// A header that begins with "@" is written "@@".

// Finds every column the steps name by header or by the command that
// appended it on `loaded`, the table they will run on, following the
// columns that earlier steps append and delete, and writes the column's
// number in place of the name. A header still at its recorded number is
// that column; one that moved is the one column of the feed that carries
// it. Throws the German message naming the header, the step and the feed
// when a column is missing or stands twice; the steps are then unchanged.
void FindColumns(const Grid& loaded, std::vector<Step>& steps, const QString& feedName);

// Runs `steps` on the tables; `notice` is told of each command's notice.
// Throws the command's message when one fails, for a step of a file with
// the file and the line before it. False when cancelled; the tables may
// then be changed in part.
bool RunSteps(Grid& loaded, Grid& filtered, FieldTexts& fields, const std::vector<Step>& steps,
              const TickSource& ticks, const std::function<void(const QString&)>& notice,
              const Progress& progress = {});

// The header of `loaded`'s column `column` as a step records it: without
// the " (n)" that the load appended.
[[nodiscard]] QString RecordedHeader(const Grid& loaded, int column);

} // namespace tabulon
