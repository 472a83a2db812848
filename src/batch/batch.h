#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QTextStream;

namespace tabulon {

// What the batch program needs from its surroundings.
struct BatchIo {
    QTextStream* out = nullptr; // notices
    QTextStream* err = nullptr; // errors, usage, progress
    QString programDir;         // the default export folder is "export" in it
    QString documentsDir; // or, where that cannot be written, one in here (empty: the system's)
    bool showProgress = false; // standard error is a terminal
    int width = 0;             // the console's columns; 0: none (80 are taken)
};

// Runs `tabulonconverter-batch` with its arguments (the program name not
// among them): loads the file as "Laden" does, runs the options from left
// to right as the window's fields and buttons would, and exports as "alle
// Daten" (or "gefilterte Daten"). Returns the exit code: 0 done, 1 a
// command failed (nothing exported), 2 the command line is wrong.
int RunBatch(const QStringList& args, const BatchIo& io);

} // namespace tabulon
