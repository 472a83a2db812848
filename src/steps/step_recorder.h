#pragma once

#include "commands/command_table.h"
#include "csv/csv_import.h"
#include "importer/importer.h"
#include "steps/column_layout.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tabulon {

class Grid;

// What the window did to the loaded data since its last load, as saved
// steps: each command with the field values it read, its columns named by
// header (or by the command of the recording that appended them), ready to
// be written as a file of steps. A copy is small, so it goes along with
// every step of the undo history: undo takes a step out of it, and the
// history's limit drops none of it.
class StepRecorder {
public:
    // One step as "Rückgängig" names it and the lines it is saved as; no
    // lines when it cannot be saved, and `whyNot` says why.
    struct Recorded {
        QString title;
        QList<QStringList> lines;
        QString whyNot;
    };
    // What the export last did, for the end of the file.
    struct ExportShape {
        bool filtered = false;
        bool split = false;
        QString splitLines;
        Importer importer = Importer::Plugin;
    };

    // A load of `file`, read as `readAs`, gave `loaded`: the recording starts.
    void Start(const QString& file, ReadAs readAs, const Grid& loaded);
    // `command` ran with the fields' texts and its own values.
    void CommandDone(const Command& command, const FieldTexts& fields, const QStringList& values);
    // A step that names what holds in this file only.
    void NotSaved(const QString& title, const QString& whyNot);

    [[nodiscard]] const std::vector<Recorded>& Steps() const noexcept { return m_steps; }
    [[nodiscard]] const QString& File() const noexcept { return m_file; }

    // The file of steps: an opening comment (the program, the file the steps
    // were recorded on, the date, a crontab and a Task Scheduler line to run
    // it as `stepsPath` every night), the load's encoding, the steps, and the
    // shape of the export.
    [[nodiscard]] QString FileText(const QString& program, const QString& stepsPath,
                                   const QString& date, const ExportShape& shape) const;

private:
    QString m_file;
    ReadAs m_readAs = ReadAs::Automatic;
    ColumnLayout m_columns;
    int m_commands = 0; // command lines so far
    std::vector<Recorded> m_steps;
};

} // namespace tabulon
