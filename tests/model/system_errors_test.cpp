/*
 * Compares the German texts for POSIX error numbers and Windows error codes, then checks what
 * SystemErrorText gives for a code with such a text and for one without. Both lookups take a plain
 * number, so both are tested on either system.
 */
#include "model/system_errors.h"

#include "qt_print.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

// The same case gives the same German text on POSIX systems and on Windows.
TEST(SystemErrors, TheCasesAUserMeetsReadInGerman)
{
    struct Case {
        int posix;
        unsigned long windows;
        QString text;
    };
    // Windows splits some cases more finely: 2 and 3 both pair with ENOENT, 112 and 39 with
    // ENOSPC, so those rows repeat the POSIX number.
    const Case cases[] = {
        {ENOENT, 2, u"Datei oder Verzeichnis nicht gefunden"_s},
        {ENOENT, 3, u"Datei oder Verzeichnis nicht gefunden"_s},
        {EACCES, 5, u"Zugriff verweigert"_s},
        {ENOSPC, 112, u"Auf dem Datenträger ist kein Speicherplatz mehr verfügbar"_s},
        {ENOSPC, 39, u"Auf dem Datenträger ist kein Speicherplatz mehr verfügbar"_s},
        {EBUSY, 32, u"Die Datei wird von einem anderen Prozess verwendet"_s},
        {EROFS, 19, u"Der Datenträger ist schreibgeschützt"_s},
        {ENOTDIR, 267, u"Ein Teil des Pfades ist kein Verzeichnis"_s},
        {ENAMETOOLONG, 206, u"Der Dateiname ist zu lang"_s},
        {EEXIST, 183, u"Die Datei ist bereits vorhanden"_s},
        {EXDEV, 17, u"Die Datei kann nicht auf einen anderen Datenträger verschoben werden"_s},
        {EMFILE, 4, u"Zu viele geöffnete Dateien"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PosixErrorText(c.posix), c.text) << c.posix;
        EXPECT_EQ(WindowsErrorText(c.windows), c.text) << c.windows;
    }
}

TEST(SystemErrors, AnUnknownCodeKeepsTheSystemsText)
{
    // An empty string means that there is no German text for the code; SystemErrorText then gives
    // Qt's text, as the ENOTSOCK check shows.
    EXPECT_EQ(PosixErrorText(-1), QString());
    EXPECT_EQ(WindowsErrorText(999999), QString());
#ifdef ENOTSOCK
    EXPECT_EQ(SystemErrorText(ENOTSOCK), qt_error_string(ENOTSOCK));
#endif
#if !defined(_WIN32)
    EXPECT_EQ(SystemErrorText(ENOENT), u"Datei oder Verzeichnis nicht gefunden"_s);
#endif
}
