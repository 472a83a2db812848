/*
 * Feeds a table of texts through ReplaceAllIgnoreCase and compares the whole results, covering
 * umlauts, empty arguments and matches that touch each other.
 */
#include "model/replace_ignore_case.h"
#include "qt_print.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

TEST(ReplaceAllIgnoreCase, Cases)
{
    struct Case {
        QString text, pattern, replacement, expected;
    };
    // Matches are taken from the left and the search goes on behind each: in "aaa" the pair at 0
    // becomes b, and the single a left at 2 stays. ß does not match SS, which is two units long.
    const Case cases[] = {
        {u"Ab ab AB"_s, u"ab"_s, u"x"_s, u"x x x"_s},
        {u"aaa"_s, u"aa"_s, u"b"_s, u"ba"_s}, // no overlap
        {u"a,b"_s, u","_s, u""_s, u"ab"_s},   // empty replacement deletes
        {u"x"_s, u"x"_s, u"xx"_s, u"xx"_s},   // replacement not searched again
        {u"abc"_s, u""_s, u"x"_s, u"abc"_s},  // empty pattern
        {u""_s, u"a"_s, u"x"_s, u""_s},       // empty text
        {u"Herren>Schuhe>>Sneaker"_s, u">"_s, u"|"_s, u"Herren|Schuhe||Sneaker"_s},
        {u"KategorienX kategorien"_s, u"KATEGORIEN"_s, u"Neu"_s, u"NeuX Neu"_s}, // inside words
        {u"Größe GRÖSSE größe"_s, u"größe"_s, u"S"_s, u"S GRÖSSE S"_s},          // one unit each
        {u"ÄPFEL äpfel"_s, u"äpfel"_s, u"x"_s, u"x x"_s},
        {u"a-->b"_s, u"-->"_s, u"|"_s, u"a|b"_s},
        {u"kein Treffer"_s, u"xyz"_s, u"!"_s, u"kein Treffer"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplaceAllIgnoreCase(c.text, c.pattern, c.replacement), c.expected)
            << c.text.toStdString() << " / " << c.pattern.toStdString();
    }
}
