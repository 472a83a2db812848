#include "session/session_steps.h"

#include "steps/step_run.h"

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

bool RunSessionSteps(Session& session, const std::vector<Step>& steps, FieldTexts& fields,
                     const QString& feedName, const TickSource& ticks,
                     const std::function<void(const QString&)>& notice, const Progress& progress)
{
    std::vector<Step> found = steps;
    FindColumns(session.loaded, found, feedName);
    return RunSteps(
        session.loaded, session.filtered, fields, found, ticks, notice, progress,
        [&session](const Step& step, const FieldTexts& read, const CommandRun& run) {
            session.steps.CommandDone(*step.command, read, step.values, run.unmapped,
                                      run.report.unchanged);
        },
        [&session] { return session.Roles(Table::Loaded); },
        [&session] {
            const auto& mapping = session.steps.Mapping();
            return mapping ? mapping->unmapped : nullptr;
        });
}

std::optional<CommandLine> ApplyStepFile(Session& session, const QString& path, FieldTexts& fields,
                                         const TickSource& clock, const Progress& progress,
                                         QStringList* reports)
{
    CommandLine line;
    AddStepFile(path, line);
    // Must precede NextTick below, which asks the same recorder; the source taken stays in the
    // session even if the run fails.
    if (line.firstTick) {
        session.steps.TakeSource(*line.firstTick);
    }
    quint32 tick = session.steps.NextTick(clock);
    // Each call hands out the current value, then advances: from 100, three calls give 100, 101,
    // 102 and leave `tick` at 103.
    const TickSource ticks = [&tick] { return tick++; };
    const QString feed =
        session.steps.File().isEmpty() ? u"der geladenen Tabelle"_s : session.steps.File();
    const auto report = [reports](const QString& text) {
        if (reports != nullptr) {
            reports->append(text);
        }
    };
    if (!RunSessionSteps(session, line.steps, fields, feed, ticks, report, progress)) {
        return std::nullopt;
    }
    // `tick` is now the first value not handed out; an incomplete run returns before this.
    session.steps.TicksUsedUpTo(tick);
    return line;
}

} // namespace tabulon
