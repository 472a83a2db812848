#include "columns/tag_generator.h"

#include <gtest/gtest.h>

#include <deque>

using namespace tabulon;

namespace {

// The seed that makes the next draw(n) give `draw`: the generator steps
// once, state' = seed * 134775813 + 1, and draw = (n * state') >> 32.
quint32 SeedFor(qint32 draw, qint32 n)
{
    const quint64 state = ((static_cast<quint64>(draw) << 32) + static_cast<quint32>(n) - 1) /
                          static_cast<quint32>(n);
    quint32 inverse = 134775813u; // Newton's iteration for the inverse modulo 2^32
    for (int i = 0; i < 5; ++i) {
        inverse *= 2u - 134775813u * inverse;
    }
    return (static_cast<quint32>(state) - 1u) * inverse;
}

// A tick source that hands out the seeds for the given draws, in turn.
TickSource Draws(std::deque<qint32> draws, qint32 n)
{
    auto queue = std::make_shared<std::deque<qint32>>(std::move(draws));
    return [queue, n] {
        const qint32 next = queue->empty() ? 0 : queue->front();
        if (!queue->empty()) {
            queue->pop_front();
        }
        return SeedFor(next, n);
    };
}

std::string Pick(std::string_view name, qint32 min, qint32 max, TickSource ticks)
{
    TagRandom random(std::move(ticks));
    std::string out;
    PickTagWords(name, min, max, random, out);
    return out;
}

} // namespace

TEST(TagRandom, TargetLengthTable)
{
    struct Case {
        qint32 min, max;
        std::vector<qint32> lengths; // for the draws 0, 1, 2, ...
    };
    const Case cases[] = {
        {5, 10, {5, 6, 7, 8, 9, 5, 6, 7, 8, 9}}, // never 10
        {5, 8, {5, 6, 7, 8, 8, 5, 6, 7}},
        {7, 5, {5, 5, 5, 5, 5}}, // min >= max gives max
        {0, 3, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        for (qint32 draw = 0; draw < static_cast<qint32>(c.lengths.size()); ++draw) {
            TagRandom random(Draws({draw}, c.max));
            EXPECT_EQ(TargetLength(random, c.min, c.max), c.lengths[static_cast<std::size_t>(draw)])
                << c.min << ".." << c.max << " draw " << draw;
        }
    }
    TagRandom zero(Draws({0}, 1));
    EXPECT_EQ(zero.Draw(0), 0);
}

TEST(TagWords, LengthsJoiningAndStripping)
{
    // Each word gets the next draw; with min 5 and max 10 a draw k gives the
    // length k + 5 below 5 and k from 5 on.
    EXPECT_EQ(Pick("Sneaker Classic weiß", 5, 10, Draws({2, 2, 4}, 10)), "Sneaker|Classic");
    EXPECT_EQ(Pick("Sneaker Classic weiß", 5, 10, Draws({1, 2, 4}, 10)), "Classic");
    // Measured before stripping: "(Herren)" is 8 units and shows as "Herren".
    EXPECT_EQ(Pick("Schuhe (Herren)", 5, 10, Draws({0, 3}, 10)), "Herren");
    // A picked word of stripped characters leaves an empty place.
    EXPECT_EQ(Pick("A - B", 1, 2, Draws({1, 1, 1}, 2)), "A||B");
    EXPECT_EQ(Pick("- B", 1, 2, Draws({1, 1}, 2)), "|B");
    // Empty words (two spaces) count for min 0: nothing before the first
    // real word, "|" with nothing after it later.
    EXPECT_EQ(Pick("Rote  Schuhe", 0, 7, Draws({4, 0, 6}, 7)), "Rote||Schuhe");
    EXPECT_EQ(Pick(" Rote", 0, 7, Draws({0, 4}, 7)), "Rote");
    // Units, not bytes: "weiß" is 4, "€uro😀" is 6.
    EXPECT_EQ(Pick("weiß €uro😀", 1, 10, Draws({4, 6}, 10)), "weiß|€uro😀");
    EXPECT_EQ(Pick("weiß €uro😀", 1, 10, Draws({4, 5}, 10)), "weiß");
    EXPECT_EQ(Pick("", 5, 10, Draws({0}, 10)), "");
    EXPECT_EQ(Pick("abc", 5, 0, Draws({0}, 1)), ""); // max <= 0
    EXPECT_EQ(Pick("abc", 5, -3, Draws({0}, 1)), "");
}

// A name that holds a line break (a record spanning lines): CR LF parts two
// words as one space does, a lone CR or LF too; no tag holds either.
TEST(TagWords, LineBreaksPartWords)
{
    EXPECT_EQ(Pick("Rote\r\nSchuhe", 4, 7, Draws({4, 6}, 7)), "Rote|Schuhe");
    EXPECT_EQ(Pick("Rote\r\nSchuhe", 0, 7, Draws({4, 0, 6}, 7)), "Rote"); // no empty word between
    EXPECT_EQ(Pick("Rote\nSchuhe\rLeder", 4, 7, Draws({4, 6, 5}, 7)), "Rote|Schuhe|Leder");
    EXPECT_EQ(Pick("Rote\n\rSchuhe", 0, 7, Draws({4, 0, 6}, 7)),
              "Rote||Schuhe"); // LF CR: two breaks
    for (const qint32 draw : {0, 1, 2, 3, 4, 5, 6}) {
        const std::string tags = Pick("a\r\nbb \rccc\n", 0, 7, Draws({draw, draw, draw, draw}, 7));
        EXPECT_EQ(tags.find_first_of("\r\n"), std::string::npos) << tags;
    }
}

TEST(TagWords, TheRealClockNeverPicksTheUpperBound)
{
    TagRandom random(SystemTicks());
    for (int i = 0; i < 2000; ++i) {
        std::string out;
        PickTagWords("zehnzeich1 fuenf", 5, 10, random, out);
        EXPECT_TRUE(out.empty() || out == "fuenf") << out;
    }
}
