#pragma once

#include "batch/batch.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// The batch program's run in this process, with what it printed.
struct BatchOutput {
    int code = -1;
    QString out;
    QString err;
};

inline BatchOutput RunBatchHere(const QStringList& args)
{
    BatchOutput result;
    QTextStream out(&result.out);
    QTextStream err(&result.err);
    tabulon::BatchIo io;
    io.out = &out;
    io.err = &err;
    result.code = tabulon::RunBatch(args, io);
    out.flush();
    err.flush();
    return result;
}
