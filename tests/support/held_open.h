#pragma once

#if defined(_WIN32)

#include <QDir>
#include <QString>

#include <windows.h>

// A file held open without sharing it, as another program (Excel, say) does,
// for as long as the object lives.
class HeldOpen {
public:
    explicit HeldOpen(const QString& path)
        : m_handle(
              CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                          GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    ~HeldOpen()
    {
        if (Held()) {
            CloseHandle(m_handle);
        }
    }

    [[nodiscard]] bool Held() const noexcept { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

#endif
