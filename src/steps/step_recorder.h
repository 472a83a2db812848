#pragma once

#include "columns/category_mapping.h"
#include "commands/command_table.h"
#include "csv/feed_file.h"
#include "steps/column_layout.h"
#include "steps/export_settings.h"
#include "steps/table_roles.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tabulon {

class Grid;

// What the window did to the loaded data since its last load, as saved
// steps: each command with the field values it read, its columns named by
// header (or by the command of the recording that appended them), ready to
// be written as a file of steps; and what that left of the columns' roles
// and of the random source. A copy is small, so it goes along with every
// step of the undo history: undo takes a step out of it, and the history's
// limit drops none of it.
class StepRecorder {
public:
    // One step as "Rückgängig" names it and the lines it is saved as; no
    // lines when it cannot be saved, and `whyNot` says why.
    struct Recorded {
        QString title;
        QList<QStringList> lines;
        QString whyNot;
        // The command changed nothing when it ran (it is saved all the same:
        // next week's feed may need it).
        bool changedNothing = false;
    };

    // A load of `file`, read as `readAs`, gave `loaded`: the recording starts.
    // `choice`: the sheet or the file of an archive the user chose.
    void Start(const QString& file, ReadAs readAs, const Grid& loaded,
               const FeedChoice& choice = {});
    // `command` ran with the fields' texts and its own values; "Kategorien
    // zuordnen" with the categories it left without an entry;
    // `changedNothing` when it changed no cell.
    void CommandDone(const Command& command, const FieldTexts& fields, const QStringList& values,
                     std::shared_ptr<const UnmappedCategories> unmapped = {},
                     bool changedNothing = false);
    // A step that names what holds in this file only.
    void NotSaved(const QString& title, const QString& whyNot);

    // The roles the commands and the user's choices gave the columns.
    [[nodiscard]] const TableRoles& Roles() const noexcept { return m_roles; }

    // The last "Kategorien zuordnen" since the load: its entries (supplier
    // and shop path by turns) and the categories that no mapping since the
    // load gave an entry; none before the first.
    struct AppliedMapping {
        QStringList values;
        std::shared_ptr<const UnmappedCategories> unmapped;
    };
    [[nodiscard]] const std::optional<AppliedMapping>& Mapping() const noexcept
    {
        return m_mapping;
    }

    // The random source of "Tagge Daten": one count since the load, started
    // from `clock` on the first command, so that the file of steps can
    // carry it (--zufall) and the batch draws the same tags. A command runs
    // with the count from NextTick on and tells TicksUsedUpTo where it
    // stopped.
    [[nodiscard]] quint32 NextTick(const TickSource& clock);
    // Starts the count at `first` when no command has drawn from it yet
    // since the load (a file of steps applied with its --zufall).
    void TakeSource(quint32 first);
    void TicksUsedUpTo(quint32 next) { m_nextTick = next; }

    [[nodiscard]] const std::vector<Recorded>& Steps() const noexcept { return m_steps; }
    [[nodiscard]] const QString& File() const noexcept { return m_file; }
    // How the load read the file.
    [[nodiscard]] ReadAs ReadAsRecorded() const noexcept { return m_readAs; }

    // The file of steps: an opening comment (the program, the file the steps
    // were recorded on, the date, a crontab and a Task Scheduler line to run
    // it as `stepsPath` every night), the load's encoding, the steps, and the
    // shape of the export.
    [[nodiscard]] QString FileText(const QString& program, const QString& stepsPath,
                                   const QString& date, const ExportSettings& shape) const;

private:
    QString m_file;
    ReadAs m_readAs = ReadAs::Automatic;
    FeedChoice m_choice;
    ColumnLayout m_columns;
    int m_commands = 0; // command lines so far
    std::vector<Recorded> m_steps;
    TableRoles m_roles;
    std::optional<quint32> m_firstTick;
    quint32 m_nextTick = 0;
    std::optional<AppliedMapping> m_mapping;
};

} // namespace tabulon
