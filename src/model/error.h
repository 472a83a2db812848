#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace tabulon {

// The one failure type of the system. A command that cannot go on throws it
// with the German text the user sees; the window's command runner shows it in
// the error box. Nothing is rolled back by the throw itself.
class Error : public std::exception {
public:
    explicit Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    [[nodiscard]] const QString& Message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The text a failure is shown with: the message, with a full stop added
// when its last character's code lies above that of ".".
[[nodiscard]] QString ErrorBoxText(const QString& message);

// The messages shared by several parts of the system.
[[nodiscard]] Error ListIndexError(qint64 index);
[[nodiscard]] Error NotAnIntegerError(const QString& text);
[[nodiscard]] Error CannotOpenFileError(const QString& path, const QString& systemText);
[[nodiscard]] Error CannotCreateFileError(const QString& path, const QString& systemText);
[[nodiscard]] Error StreamWriteError();
// What a command that ran out of memory shows.
[[nodiscard]] QString OutOfMemoryText();

} // namespace tabulon
