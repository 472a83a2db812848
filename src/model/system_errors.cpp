/*
 * Finds German texts for system error numbers in two tables, one keyed by errno values and one by
 * Windows codes. Both tables are built on every system, and ThisSystem picks the one whose numbers
 * the running system uses. PosixErrorText and WindowsErrorText answer with an empty text for a
 * code their table lacks, whereas SystemErrorText and FileErrorText fall back on the text Qt
 * gives. FileErrorText has no code to start from and works backwards from the message.
 */
#include "model/system_errors.h"

#include <QFileDevice>

#include <cerrno>
#include <span>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// The code has the type of WindowsErrorText's parameter, so the int codes of the other functions
// are cast for the lookup. The text points to a literal, which lives as long as the program.
struct Reason {
    unsigned long code;
    const char16_t* text;
};

// Keyed by the errno names, since their numbers differ between systems; names that a system may
// lack stand behind #ifdef, or the table would not compile there. Several codes may share a text,
// as EACCES and EPERM do.
const Reason kPosix[] = {
    {ENOENT, u"Datei oder Verzeichnis nicht gefunden"},
    {EACCES, u"Zugriff verweigert"},
    {EPERM, u"Zugriff verweigert"},
    {ENOSPC, u"Auf dem Datenträger ist kein Speicherplatz mehr verfügbar"},
#ifdef EDQUOT
    {EDQUOT, u"Das Speicherkontingent auf dem Datenträger ist erschöpft"},
#endif
#ifdef ETXTBSY
    {ETXTBSY, u"Die Datei wird von einem anderen Prozess verwendet"},
#endif
    {EBUSY, u"Die Datei wird von einem anderen Prozess verwendet"},
    {EROFS, u"Der Datenträger ist schreibgeschützt"},
    {EISDIR, u"Der Pfad ist ein Verzeichnis"},
    {ENOTDIR, u"Ein Teil des Pfades ist kein Verzeichnis"},
    {ENAMETOOLONG, u"Der Dateiname ist zu lang"},
    {EEXIST, u"Die Datei ist bereits vorhanden"},
    {EMFILE, u"Zu viele geöffnete Dateien"},
    {ENFILE, u"Zu viele geöffnete Dateien"},
    {EIO, u"Ein-/Ausgabefehler beim Zugriff auf den Datenträger"},
    {EXDEV, u"Die Datei kann nicht auf einen anderen Datenträger verschoben werden"},
#ifdef ELOOP
    {ELOOP, u"Zu viele symbolische Verknüpfungen im Pfad"},
#endif
    {EINVAL, u"Ungültiger Dateiname"},
};

// The Windows codes behind the same cases (winerror.h).
const Reason kWindows[] = {
    {2, u"Datei oder Verzeichnis nicht gefunden"},  // ERROR_FILE_NOT_FOUND
    {3, u"Datei oder Verzeichnis nicht gefunden"},  // ERROR_PATH_NOT_FOUND
    {4, u"Zu viele geöffnete Dateien"},             // ERROR_TOO_MANY_OPEN_FILES
    {5, u"Zugriff verweigert"},                     // ERROR_ACCESS_DENIED
    {15, u"Datei oder Verzeichnis nicht gefunden"}, // ERROR_INVALID_DRIVE
    {17,
     u"Die Datei kann nicht auf einen anderen Datenträger verschoben werden"}, // ERROR_NOT_SAME_DEVICE
    {19, u"Der Datenträger ist schreibgeschützt"},                       // ERROR_WRITE_PROTECT
    {21, u"Das Gerät ist nicht bereit"},                                 // ERROR_NOT_READY
    {32, u"Die Datei wird von einem anderen Prozess verwendet"},         // ERROR_SHARING_VIOLATION
    {33, u"Die Datei wird von einem anderen Prozess verwendet"},         // ERROR_LOCK_VIOLATION
    {39, u"Auf dem Datenträger ist kein Speicherplatz mehr verfügbar"},  // ERROR_HANDLE_DISK_FULL
    {53, u"Der Netzwerkpfad wurde nicht gefunden"},                      // ERROR_BAD_NETPATH
    {67, u"Der Netzwerkpfad wurde nicht gefunden"},                      // ERROR_BAD_NET_NAME
    {80, u"Die Datei ist bereits vorhanden"},                            // ERROR_FILE_EXISTS
    {112, u"Auf dem Datenträger ist kein Speicherplatz mehr verfügbar"}, // ERROR_DISK_FULL
    {123, u"Ungültiger Dateiname"},                                      // ERROR_INVALID_NAME
    {183, u"Die Datei ist bereits vorhanden"},                           // ERROR_ALREADY_EXISTS
    {206, u"Der Dateiname ist zu lang"},                           // ERROR_FILENAME_EXCED_RANGE
    {267, u"Ein Teil des Pfades ist kein Verzeichnis"},            // ERROR_DIRECTORY
    {1224, u"Die Datei wird von einem anderen Prozess verwendet"}, // ERROR_USER_MAPPED_FILE
    {1392, u"Die Datei oder das Verzeichnis ist beschädigt"},      // ERROR_FILE_CORRUPT
};

// The first entry with the code wins, so should two names stand for one number on some system, the
// later entry has no effect. An empty result means that the code is not in the table, which
// SystemErrorText relies on for its fallback.
QString Lookup(std::span<const Reason> table, unsigned long code)
{
    for (const Reason& reason : table) {
        if (reason.code == code) {
            return QString::fromUtf16(reason.text);
        }
    }
    return {};
}

// A number means something only together with its system: 5 is EIO on Linux but "Zugriff
// verweigert" on Windows. The span refers to a static table, so it stays valid after the return.
std::span<const Reason> ThisSystem()
{
#if defined(Q_OS_WIN)
    return kWindows;
#else
    return kPosix;
#endif
}

} // namespace

// A negative code is answered before the cast, which would make a huge unsigned number of it.
QString PosixErrorText(int code)
{
    return code < 0 ? QString() : Lookup(kPosix, static_cast<unsigned long>(code));
}

// Works on every system, because the table holds plain numbers and needs no Windows header.
QString WindowsErrorText(unsigned long code)
{
    return Lookup(kWindows, code);
}

QString SystemErrorText(int code)
{
    const QString german =
        code < 0 ? QString() : Lookup(ThisSystem(), static_cast<unsigned long>(code));
    // A code outside the table still gets a message, though not necessarily a German one.
    return german.isEmpty() ? qt_error_string(code) : german;
}

QString FileErrorText(const QFileDevice& file)
{
    // Qt gives the system's text for the code (qt_error_string), and a text
    // of its own for a folder opened as a file; the code is found back from
    // the text, as the error number itself may be gone by now.
    const QString text = file.errorString();
    // Compared with Qt's English wording, so a translated or reworded message would not match
    // here. The answer comes from kPosix on Windows too, since kWindows has no entry for this
    // case.
    if (text == u"file to open is a directory"_s) {
        return Lookup(kPosix, EISDIR);
    }
    // Has Qt make the message for each code in the table until one equals the file's message; that
    // entry's German text is the answer. The comparison is exact, so a message with anything added
    // to it does not match.
    for (const Reason& reason : ThisSystem()) {
        if (qt_error_string(static_cast<int>(reason.code)) == text) {
            return QString::fromUtf16(reason.text);
        }
    }
    // Messages that belong to no listed code are passed on as Qt worded them.
    return text;
}

} // namespace tabulon
