/*
 * Checks the decoding of Windows-1252 bytes, one at a time and as whole strings turned into UTF-8,
 * and the German texts of the file, stream and index errors. The single-byte function is tested
 * first, because the string test then uses it to build its expected text.
 */
#include "model/encodings.h"
#include "model/error.h"
#include "qt_print.h"

#include <QDir>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

TEST(Windows1252, EveryByteHasItsOwnCharacter)
{
    // A set drops duplicates, so 256 entries at the end prove that no two bytes share a character.
    std::set<char16_t> seen;
    for (int b = 0; b < 256; ++b) {
        const char16_t u = Windows1252ToUnicode(static_cast<unsigned char>(b));
        seen.insert(u);
        // Outside 0x80 to 0x9F the code page agrees with Latin-1, where the byte value is the code
        // point.
        if (b < 0x80 || b >= 0xA0) {
            EXPECT_EQ(u, b);
        }
    }
    EXPECT_EQ(seen.size(), 256u);
    // The five bytes the code page leaves open keep their C1 control.
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        EXPECT_EQ(Windows1252ToUnicode(static_cast<unsigned char>(b)), b);
    }
    EXPECT_EQ(Windows1252ToUnicode(0x80), u'€');
    EXPECT_EQ(Windows1252ToUnicode(0x96), u'–');
    EXPECT_EQ(Windows1252ToUnicode(0x84), u'„');
    EXPECT_EQ(Windows1252ToUnicode(0x93), u'“');
}

TEST(Windows1252, Utf8FormMatchesTheDecodedText)
{
    // Holds the zero byte too, so the conversion has to go by the string's length and not stop at
    // a terminator.
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    std::string utf8 = "prefix:";
    // The prefix must still be there afterwards: the function appends.
    AppendWindows1252AsUtf8(all, utf8);
    QString expected = u"prefix:"_s;
    for (const char byte : all) {
        expected.append(QChar(Windows1252ToUnicode(static_cast<unsigned char>(byte))));
    }
    EXPECT_EQ(QString::fromStdString(utf8), expected);

    // Runs of ASCII between the letters beyond it, and at either end.
    for (const auto& [bytes, text] : std::vector<std::pair<std::string, QString>>{
             {"Gr\xF6\xDF"
              "e 5\x80 \x84x\x93",
              u"Größe 5€ „x“"_s},
             {"\xC4", u"Ä"_s},
             {"", u""_s},
             {"nur ASCII, etwas l\xE4nger als sechzehn Bytes",
              u"nur ASCII, etwas länger als sechzehn Bytes"_s},
         }) {
        // The longest case has 18 ASCII bytes before its one umlaut and more after it, so a long
        // run has to end at the right byte.
        std::string out;
        AppendWindows1252AsUtf8(bytes, out);
        EXPECT_EQ(QString::fromStdString(out), text) << bytes;
    }
}

TEST(FileErrors, Messages)
{
    // The path is shown with native separators, so the expected text is built the same way and
    // holds on Windows as well.
    EXPECT_EQ(CannotCreateFileError(u"/x/export.csv"_s, u"Zugriff verweigert"_s).Message(),
              u"Datei \"%1\" kann nicht erstellt werden. Zugriff verweigert"_s.arg(
                  QDir::toNativeSeparators(u"/x/export.csv"_s)));
    EXPECT_EQ(StreamWriteError().Message(), u"Stream-Schreibfehler"_s);
    EXPECT_EQ(ListIndexError(-1).Message(), u"Listenindex überschreitet das Maximum (-1)"_s);
}
