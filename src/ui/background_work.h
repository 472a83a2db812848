#pragma once

#include "model/progress.h"

#include <QString>

#include <functional>

class QProgressDialog;
class QWidget;

namespace tabulon {

// Runs a long piece of work on a thread of its own while the window keeps
// painting: after `showAfterMs` a window-modal progress dialog with `label`
// and "Abbrechen" shows the share done. `work` gets the Progress to report
// to; once the user cancels, that Progress answers false. A failure of the
// work is thrown again here, on the window's thread. `shown` (for tests) is
// told of the dialog before the work starts.
void RunInBackground(QWidget* window, const QString& label, int showAfterMs,
                     const std::function<void(const Progress&)>& work,
                     const std::function<void(QProgressDialog*)>& shown = {});

} // namespace tabulon
