#pragma once

#include "steps/step_recorder.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace tabulon {

class MessageBoxes;

// "Datei" > "Arbeitsschritte speichern …": lists the steps since the load
// that will be saved and those that cannot be, asks where, and writes the
// file of steps.
class SaveStepsFlow {
public:
    // Shows the steps and answers whether to go on; empty: the real dialog.
    using Confirm =
        std::function<bool(QWidget* parent, const QStringList& saved, const QStringList& notSaved)>;
    // Answers the chosen path, or nothing when cancelled; empty: the real
    // file dialog.
    using ChoosePath = std::function<QString(QWidget* parent, const QString& suggested)>;

    SaveStepsFlow(MessageBoxes& boxes, Confirm confirm, ChoosePath choosePath);

    // `shape`: the export as the window's controls stand. `folder`: where
    // steps were last saved or applied in this run (empty: the feed's
    // folder); it then holds where these were saved.
    void Run(QWidget* window, const StepRecorder& steps, const ExportSettings& shape,
             QString& folder);

private:
    MessageBoxes& m_boxes;
    Confirm m_confirm;
    ChoosePath m_choosePath;
};

} // namespace tabulon
