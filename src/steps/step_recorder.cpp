/*
 * Collects the commands that ran on a loaded table and writes them as the text of a saved-steps
 * file. Start begins a new record, CommandDone turns each finished command into option lines, and
 * FileText puts the settings of the load before them and those of the export after them. Between
 * commands, `m_columns` and `m_roles` are kept in step with the table, so a column must be named
 * before the command that may move it is followed.
 */
#include "steps/step_recorder.h"

#include "model/grid.h"
#include "steps/settings_table.h"
#include "steps/step_file.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

// Has to run for each newly loaded table: columns, roles, tick and mapping all belong to the old
// one. The command count returns to 0, so the next command is number 1, as "@K" expects.
void StepRecorder::Start(const QString& file, ReadAs readAs, const Grid& loaded,
                         const FeedChoice& choice)
{
    m_file = file;
    m_readAs = readAs;
    m_choice = choice;
    m_columns = ColumnLayout(loaded);
    m_commands = 0;
    m_steps.clear();
    m_roles.loaded = GivenRoles(loaded.ColCount());
    m_firstTick.reset();
    m_mapping.reset();
}

// Asks the clock once per loaded table; later calls return `m_nextTick`, which is not advanced
// here.
quint32 StepRecorder::NextTick(const TickSource& clock)
{
    if (!m_firstTick) {
        m_firstTick = clock();
        m_nextTick = *m_firstTick;
    }
    return m_nextTick;
}

// Does nothing once a first tick is set, so the start recorded first stays.
void StepRecorder::TakeSource(quint32 first)
{
    if (!m_firstTick) {
        m_firstTick = first;
        m_nextTick = first;
    }
}

void StepRecorder::CommandDone(const Command& command, const FieldTexts& fields,
                               const QStringList& values,
                               std::shared_ptr<const UnmappedCategories> unmapped,
                               bool changedNothing)
{
    Recorded step{command.title, {}, {}, changedNothing};
    for (const FieldId id : command.reads) {
        const Field& field = FieldOf(id);
        step.lines +=
            QStringList{field.option, field.column ? m_columns.Name(fields[id]) : fields[id]};
    }
    if (command.marked == Marked::Columns) {
        // One line a column, each named by its header: the columns between
        // them may differ in the next feed. The command ran, so its range
        // reads.
        const auto [left, right] = ParseColumnRange(values.value(0));
        // Stays the same in every pass: it counts on the command taking its column out, so that
        // the next one moves up. For columns 3 to 5 each pass names number 3, and each counts as a
        // command of its own.
        const QString first = QString::number(std::min(left, right));
        for (int k = std::min(left, right); k <= std::max(left, right); ++k) {
            step.lines += QStringList{command.option, m_columns.Name(first)};
            m_columns.Ran(command, {first}, {}, ++m_commands);
        }
    } else if (!command.entryOption.isEmpty()) {
        // One line an entry, then the command.
        const qsizetype each = command.entryValueNames.count(u' ') + 1;
        // With two value names, four values make two entry lines, from 0 and from 2. Entry lines
        // do not raise the command count; only the command after them does.
        for (qsizetype i = 0; i + each <= values.size(); i += each) {
            step.lines += QStringList{command.entryOption} + values.mid(i, each);
        }
        step.lines += QStringList{command.option};
        m_columns.Ran(command, {}, {}, ++m_commands);
    } else {
        QStringList line{command.option};
        if (command.marked == Marked::Cell) {
            line += m_columns.Name(values.value(0));
            line += values.value(1);
        } else {
            line += values;
        }
        step.lines += line;
        m_columns.Ran(command, values, {}, ++m_commands);
    }
    FollowCommand(m_roles, command, fields, values);
    if (command.id == CommandId::MapCategories) {
        m_mapping = AppliedMapping{values, std::move(unmapped)};
    }
    m_steps.push_back(std::move(step));
}

// Kept without lines, so FileText passes over it and gives it no number.
void StepRecorder::NotSaved(const QString& title, const QString& whyNot)
{
    m_steps.push_back({title, {}, whyNot});
}

QString StepRecorder::FileText(const QString& program, const QString& stepsPath,
                               const QString& date, const ExportSettings& shape) const
{
    const QString feed = QDir::toNativeSeparators(m_file);
    const QString steps = QDir::toNativeSeparators(stepsPath);
    const QString name = QFileInfo(stepsPath).completeBaseName();
    QString text;
    text += u"# Arbeitsschritte des %1\n"_s.arg(program);
    text += u"# aufgenommen auf %1 am %2\n"_s.arg(feed, date);
    text += u"#\n# Jede Nacht um 3 Uhr, Linux (crontab -e):\n"_s;
    text += u"#   0 3 * * * /usr/bin/tabulonconverter-batch --ausgabe EXPORTORDNER --schritte "_s +
            StepLine({stepsPath}) + u' ' + StepLine({m_file}) + u'\n';
    text += u"# Jede Nacht um 3 Uhr, Windows (Eingabeaufforderung):\n"_s;
    // The three texts are put in by one arg() call, so a "%1" inside a path is not replaced in
    // turn.
    text +=
        uR"(#   schtasks /Create /SC DAILY /ST 03:00 /TN "Tabulonconverter %1" /TR "\"C:\Program Files\Tabulonconverter\tabulonconverter-batch.exe\" --ausgabe EXPORTORDNER --schritte \"%2\" \"%3\"")"_s
            .arg(name, steps, feed) +
        u'\n';
    text += u"#\n# Eine Spalte steht mit ihrer Überschrift (9=Preis) oder mit dem Schritt, der\n"
            "# sie angehängt hat (9=@4): so findet sie der Lauf auch, wenn der Lieferant\n"
            "# Spalten einfügt oder umstellt.\n\n"_s;
    RecordedSettings recorded{m_readAs, m_choice, std::nullopt, shape};
    // The key column by its header, as every column of the steps.
    recorded.exportSettings.keyColumn = m_columns.Name(shape.keyColumn);
    // A tick that was fetched but never moved on means that nothing was drawn from it, so no
    // "--zufall" line is written.
    if (m_firstTick && m_nextTick != *m_firstTick) {
        recorded.firstTick = m_firstTick;
    }
    for (const QStringList& line : RecordSettings(Setting::Saved::WithLoad, recorded)) {
        text += StepLine(line) + u'\n';
    }
    int number = 0;
    for (const Recorded& step : m_steps) {
        // Skipped before the number goes up, so the headings have no gaps. They are not the
        // numbers of "@K": after a first step over three columns the next heading says 2, but its
        // command is number 4.
        if (step.lines.isEmpty()) {
            continue;
        }
        text += u"\n# %1. %2\n"_s.arg(++number).arg(step.title);
        for (const QStringList& line : step.lines) {
            text += StepLine(line) + u'\n';
        }
    }
    text += u"\n# Export\n"_s;
    for (const QStringList& line : RecordSettings(Setting::Saved::WithExport, recorded)) {
        text += StepLine(line) + u'\n';
    }
    return text;
}

} // namespace tabulon
