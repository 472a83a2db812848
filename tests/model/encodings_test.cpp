#include "model/encodings.h"
#include "model/error.h"
#include "qt_print.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

std::string_view View(const QByteArray& bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

} // namespace

TEST(ByteOrderMark, DecidesTheEncoding)
{
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {QByteArray("\xFF\xFE" "T\0\xFC\0r\0", 8), u"Tür"_s},
        {QByteArray("\xFE\xFF" "\0T\0\xFC\0r", 8), u"Tür"_s},
        {QByteArray("\xFF\xFE" "a\0b", 5), u"a"_s}, // odd byte dropped
        {QByteArray("\xFE\xFF" "\0a\0", 5), u"a"_s},
        {QByteArray("\xFF\xFE", 2), u""_s},
        {QByteArray("\xEF\xBB\xBF" "T\xC3\xBCr"), u"Tür"_s},
        {QByteArray("\xEF\xBB\xBF"), u""_s},
        {QByteArray("\xEF\xBB"), u"ï»"_s},                     // shorter than the mark
        {QByteArray("T\xC3\xBCr"), u"TÃ¼r"_s},                 // no mark: code page
        {QByteArray("a\xEF\xBB\xBF" "b"), u"aï»¿b"_s},         // a mark inside is text
        {QByteArray("\x80 \x9F \xFC"), u"€ Ÿ ü"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeBytes(View(c.bytes)), c.text) << c.bytes.toHex().toStdString();
    }
}

TEST(ByteOrderMark, BrokenUtf8BecomesReplacementCharacters)
{
    const QByteArray bytes("\xEF\xBB\xBF" "a\xC3(b\xE2\x82z\xFF");
    const QString text = DecodeBytes(View(bytes));
    EXPECT_TRUE(text.startsWith(u"a"_s));
    EXPECT_TRUE(text.contains(u"(b"_s));
    EXPECT_TRUE(text.endsWith(u"\uFFFD"_s));
    EXPECT_GE(text.count(QChar(0xFFFD)), 3);
    EXPECT_TRUE(text.contains(u"z"_s));
}

TEST(Windows1252, EveryByteHasItsOwnCharacter)
{
    std::set<char16_t> seen;
    for (int b = 0; b < 256; ++b) {
        const char16_t u = Windows1252ToUnicode(static_cast<unsigned char>(b));
        seen.insert(u);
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
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    std::string utf8 = "prefix:";
    AppendWindows1252AsUtf8(all, utf8);
    EXPECT_EQ(QString::fromStdString(utf8), u"prefix:"_s + DecodeWindows1252(all));
}

TEST(DecodeFileText, ReadsAFileByItsMark)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"liste.csv"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xEF\xBB\xBFNr;Name\r\n1;T\xC3\xBCr\r\n");
    file.close();
    EXPECT_EQ(DecodeFileText(path), u"Nr;Name\r\n1;Tür\r\n"_s);
}

TEST(DecodeFileText, MissingFileNamesThePath)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"fehlt.csv"_s);
    try {
        (void)DecodeFileText(path);
        FAIL() << "no error";
    } catch (const Error& e) {
        const QString prefix = u"Datei %1 kann nicht geöffnet werden. "_s.arg(path);
        EXPECT_TRUE(e.Message().startsWith(prefix)) << e.Message().toStdString();
        EXPECT_GT(e.Message().size(), prefix.size()); // the system's reason follows
    }
}

TEST(FileErrors, Messages)
{
    EXPECT_EQ(CannotCreateFileError(u"/x/export.csv"_s, u"Zugriff verweigert"_s).Message(),
              u"Datei \"/x/export.csv\" kann nicht erstellt werden. Zugriff verweigert"_s);
    EXPECT_EQ(StreamWriteError().Message(), u"Stream-Schreibfehler"_s);
    EXPECT_EQ(ListIndexError(-1).Message(), u"Listenindex überschreitet das Maximum (-1)"_s);
}
