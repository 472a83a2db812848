#pragma once

#include "steps/export_settings.h"

#include <QString>

namespace tabulon {

class BackgroundRuns;
class Grid;
class MessageBoxes;

// "Datei" > "Speichern": writes a table into the export folder on a thread
// of its own, with the progress dialog once it takes long, and tells the
// user where it went. The table is only read meanwhile.
class ExportFlow {
public:
    ExportFlow(const BackgroundRuns& runs, MessageBoxes& boxes) : m_runs(runs), m_boxes(boxes) {}

    // Exports `table` into `folder` as `settings` ask (RunExport). False
    // when cancelled.
    bool Run(const Grid& table, const QString& folder, const ExportSettings& settings);

private:
    const BackgroundRuns& m_runs;
    MessageBoxes& m_boxes;
};

} // namespace tabulon
