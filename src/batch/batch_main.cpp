#include "batch/batch.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

bool ErrorsGoToATerminal()
{
#if defined(_WIN32)
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    tabulon::BatchIo io;
    io.out = &out;
    io.err = &err;
    io.programDir = QCoreApplication::applicationDirPath();
    io.showProgress = ErrorsGoToATerminal();
    const int code = tabulon::RunBatch(QCoreApplication::arguments().mid(1), io);
    out.flush();
    err.flush();
    return code;
}
