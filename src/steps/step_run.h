#pragma once

#include "columns/tag_generator.h"
#include "model/progress.h"
#include "steps/options.h"

#include <QString>

#include <functional>
#include <vector>

namespace tabulon {

class Grid;

// How a step names a column of the loaded data:
//   "9"          the column at 9, by its number;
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
