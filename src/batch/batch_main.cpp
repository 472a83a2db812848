#include "batch/batch.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QIODevice>
#include <QTextStream>

#include <cstdio>
#include <memory>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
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

// The columns of the terminal the notices go to; 0 when they go to a file
// or a pipe.
int TerminalWidth()
{
#if defined(_WIN32)
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info) == 0) {
        return 0;
    }
    return info.srWindow.Right - info.srWindow.Left + 1;
#else
    winsize size{};
    if (isatty(STDOUT_FILENO) == 0 || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
        return 0;
    }
    return size.ws_col;
#endif
}

#if defined(_WIN32)
// A Windows console takes its text as wide characters, which show right
// whatever its code page; a file or a pipe gets the UTF-8 bytes.
class ConsoleDevice final : public QIODevice {
public:
    explicit ConsoleDevice(HANDLE console) : m_console(console) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        m_pending.append(data, size);
        // Only whole UTF-8 sequences go out; one cut at the end waits.
        qsizetype whole = m_pending.size();
        qsizetype lead = whole;
        while (lead > 0 && whole - lead < 3 &&
               (static_cast<unsigned char>(m_pending[lead - 1]) & 0xC0) == 0x80) {
            --lead;
        }
        if (lead > 0) {
            const auto first = static_cast<unsigned char>(m_pending[lead - 1]);
            const qsizetype length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
            if (whole - (lead - 1) < length) {
                whole = lead - 1;
            }
        }
        const QString text = QString::fromUtf8(m_pending.constData(), whole);
        DWORD written = 0;
        WriteConsoleW(m_console, reinterpret_cast<const wchar_t*>(text.utf16()),
                      static_cast<DWORD>(text.size()), &written, nullptr);
        m_pending.remove(0, whole);
        return size;
    }

private:
    HANDLE m_console;
    QByteArray m_pending;
};
#endif

// The stream of standard output or standard error: on a Windows console
// through ConsoleDevice, else the C stream itself.
std::unique_ptr<QTextStream> StreamOf(FILE* file,
                                      [[maybe_unused]] std::unique_ptr<QIODevice>& device)
{
#if defined(_WIN32)
    const HANDLE handle = GetStdHandle(file == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0) {
        device = std::make_unique<ConsoleDevice>(handle);
        return std::make_unique<QTextStream>(device.get());
    }
#endif
    return std::make_unique<QTextStream>(file);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::unique_ptr<QIODevice> outDevice;
    std::unique_ptr<QIODevice> errDevice;
    const std::unique_ptr<QTextStream> out = StreamOf(stdout, outDevice);
    const std::unique_ptr<QTextStream> err = StreamOf(stderr, errDevice);
    tabulon::BatchIo io;
    io.out = out.get();
    io.err = err.get();
    io.programDir = QCoreApplication::applicationDirPath();
    io.showProgress = ErrorsGoToATerminal();
    io.width = TerminalWidth();
    const int code = tabulon::RunBatch(QCoreApplication::arguments().mid(1), io);
    out->flush();
    err->flush();
    return code;
}
