#pragma once

#include "importer/importer.h"
#include "steps/step_recorder.h"

#include <QString>

#include <vector>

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

    // Exports `table` into `folder` in the shape of `shape`: with `split`,
    // also in files of `splitLines` lines (the field's text, read as the
    // export starts); for WooCommerce with `roles`, the role of each column.
    // False when cancelled.
    bool Run(const Grid& table, const QString& folder, const StepRecorder::ExportShape& shape,
             std::vector<Role> roles);

private:
    const BackgroundRuns& m_runs;
    MessageBoxes& m_boxes;
};

} // namespace tabulon
