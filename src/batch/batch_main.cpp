#include "batch/batch.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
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

// A Windows console shows its OEM code page unless told otherwise; the
// notices are UTF-8, as on every other system (and in a file they are
// redirected to).
void PrepareConsole()
{
#if defined(_WIN32)
    SetConsoleOutputCP(CP_UTF8);
#endif
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    PrepareConsole();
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
