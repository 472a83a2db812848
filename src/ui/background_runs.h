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
// told of the dialog before the work starts. `title`, when not empty, is
// the dialog's title (where an export goes).
void RunInBackground(QWidget* window, const QString& label, int showAfterMs,
                     const std::function<void(const Progress&)>& work,
                     const std::function<void(QProgressDialog*)>& shown = {},
                     const QString& title = {});

// How one window runs its long work: the window the dialog belongs to, the
// delay before it shows, and (for tests) who is told of each dialog.
class BackgroundRuns {
public:
    BackgroundRuns(QWidget* window, int showAfterMs, std::function<void(QProgressDialog*)> shown)
        : m_window(window), m_showAfterMs(showAfterMs), m_shown(std::move(shown))
    {
    }

    [[nodiscard]] QWidget* Window() const noexcept { return m_window; }
    // RunInBackground with this window's dialog.
    void Run(const QString& label, const std::function<void(const Progress&)>& work,
             const QString& title = {}) const
    {
        RunInBackground(m_window, label, m_showAfterMs, work, m_shown, title);
    }

private:
    QWidget* m_window;
    int m_showAfterMs;
    std::function<void(QProgressDialog*)> m_shown;
};

} // namespace tabulon
