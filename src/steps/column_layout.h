#pragma once

#include "commands/command_table.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tabulon {

class Grid;
struct Step;

// The columns of the loaded data while steps are followed, without running
// them: each one of the feed, by its header (without the " (n)" the load
// appends), or one that a numbered command of a file of steps appended. The
// window's recording names its columns with it, and a run of saved steps
// finds them with it.
//
// How a step names a column:
//   "9"          the column at 9, by its number;
//   "9=Preis"    the column headed "Preis", which stood at 9 when it was
//                recorded;
//   "9=@4"       the column that command 4 of the same file appended, which
//                stood at 9 ("@4.2": the second of the columns it appended).
// A header that begins with "@" is written "@@".
class ColumnLayout {
public:
    ColumnLayout() = default;
    explicit ColumnLayout(const Grid& loaded);

    // `command` ran with `values` (columns by number) as command `number` of
    // `file`; 0 for a command of the command line, whose columns no step
    // names.
    void Ran(const Command& command, const QStringList& values, const QString& file, int number);

    // How a step names the column whose number `text` is: by its header or
    // by the command that appended it; `text` itself when it names none.
    [[nodiscard]] QString Name(const QString& text) const;
    // The number of the column that `value` names for `step` (a plain number
    // as it is). Throws the German message naming the header, the step and
    // `feedName` when no column or several columns of the feed carry the
    // header, and one naming the line when the appended column is gone.
    [[nodiscard]] QString Find(const QString& value, const Step& step,
                               const QString& feedName) const;

private:
    struct Column {
        QString header;
        QString file;     // with `command`: the file of the command
        int command = 0;  // 0: a column of the feed; -1: named by no step
        int appended = 0; // 1 for the first column the command appended
    };
    std::vector<Column> m_columns;
};

} // namespace tabulon
