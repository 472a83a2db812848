/*
 * Runs a piece of work on a second thread while a local event loop keeps the window alive, and
 * returns when the work has ended. The two threads share atomics: the worker stores how far it is,
 * a timer on the window's side shows it, and a cancel makes the next progress call return false.
 * The work itself must then stop; nothing ends it by force.
 */
#include "ui/background_runs.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <exception>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

void RunInBackground(QWidget* window, const QString& label, int showAfterMs,
                     const std::function<void(const Progress&)>& work,
                     const std::function<void(QProgressDialog*)>& shown, const QString& title)
{
    constexpr int kSteps = 1000;
    QProgressDialog dialog(label, u"Abbrechen"_s, 0, kSteps, window);
    if (!title.isEmpty()) {
        dialog.setWindowTitle(title);
    }
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(showAfterMs);
    // Without these two the dialog would reset and hide itself on reaching its maximum, though the
    // work may still be running.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setValue(0);

    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog,
                     [&cancelled] { cancelled = true; });
    if (shown) {
        shown(&dialog);
        cancelled = dialog.wasCanceled();
    }

    // Needs no lock: the worker writes it before it ends, and it is read only after join.
    std::exception_ptr failure;
    // Called on the worker's thread, so it touches the atomics alone and no widget.
    const Progress progress = [&](qint64 d, qint64 t) {
        done = d;
        total = t;
        return !cancelled.load();
    };
    // The window's own events go on while the work runs; the dialog is
    // brought up to date a few times a second, and the end of the work ends
    // the loop at once.
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        // Set before the quit is posted, so that the timer and the test ahead of exec can also see
        // the end.
        finished = true;
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });

    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (finished) {
            loop.quit();
            return;
        }
        if (dialog.wasCanceled()) {
            cancelled = true;
        }
        // Read once, so the test for zero and the division use the same total. 250 of 2000 done
        // gives 125 of the 1000 steps; an unknown total shows 0.
        const qint64 t = total;
        dialog.setValue(t > 0 ? static_cast<int>(done * kSteps / t) : 0);
    });
    timer.start(30);
    if (!finished) {
        loop.exec();
    }
    // The worker holds references to the locals here, so it must have ended before anything leaves
    // the function, the rethrown exception included.
    worker.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace tabulon
