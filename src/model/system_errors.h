#pragma once

#include <QString>

class QFileDevice;

namespace tabulon {

// The reasons the operating system gives for a failed file operation, in
// German: the messages of the window are German throughout. One table for
// the codes a user can meet, on POSIX systems (errno) and on Windows
// (GetLastError); a code not in it keeps the system's own text.

// The German text for a POSIX errno value, or an empty text when the table
// has none.
[[nodiscard]] QString PosixErrorText(int code);
// The same for a Windows error code.
[[nodiscard]] QString WindowsErrorText(unsigned long code);

// The reason for an error code of this system (errno; GetLastError on
// Windows): German where the table has it, else the system's text.
[[nodiscard]] QString SystemErrorText(int code);

// The reason a QFile (or QTemporaryFile) operation failed, in German where
// the table has it, else Qt's text.
[[nodiscard]] QString FileErrorText(const QFileDevice& file);

} // namespace tabulon
