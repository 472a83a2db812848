/*
 * Builds the German messages for failures that several parts share, mostly as Error values which
 * the caller has to throw. ErrorBoxText instead finishes a message for display.
 */
#include "model/error.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

QString ErrorBoxText(const QString& message)
{
    // A letter or digit at the end gets the full stop; ".", "!" and ")" do not, as their codes are
    // not higher.
    if (!message.isEmpty() && message.back().unicode() > u'.') {
        return message + u'.';
    }
    return message;
}

Error ListIndexError(qint64 index)
{
    return Error(u"Listenindex überschreitet das Maximum (%1)"_s.arg(index));
}

Error NotAnIntegerError(const QString& text)
{
    return Error(u"''%1'' ist kein gültiger Integer-Wert"_s.arg(text));
}

Error CannotOpenFileError(const QString& path, const QString& systemText)
{
    // Both texts go in with one call, so a "%2" inside the path is not taken for a placeholder.
    return Error(u"Datei %1 kann nicht geöffnet werden. %2"_s.arg(QDir::toNativeSeparators(path),
                                                                  systemText));
}

Error CannotCreateFileError(const QString& path, const QString& systemText)
{
    return Error(u"Datei \"%1\" kann nicht erstellt werden. %2"_s.arg(
        QDir::toNativeSeparators(path), systemText));
}

QString OutOfMemoryText()
{
    return u"Zu wenig Arbeitsspeicher"_s;
}

Error StreamWriteError()
{
    return Error(u"Stream-Schreibfehler"_s);
}

} // namespace tabulon
