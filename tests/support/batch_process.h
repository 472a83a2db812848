#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The batch program run as users run it, as a process (TABULON_BATCH).
struct BatchRun {
    int code = -1;
    QString out;
    QString err;
};

inline BatchRun Batch(const QStringList& args, const QString& workingDirectory = {})
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(TABULON_BATCH), args);
    process.waitForFinished(60000);
    // Windows ends the lines of standard output and error with CR LF.
    return {process.exitCode(),
            QString::fromUtf8(process.readAllStandardOutput())
                .replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
            QString::fromUtf8(process.readAllStandardError())
                .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))};
}
