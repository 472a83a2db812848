#pragma once

#include <QtGlobal>

#include <functional>
#include <string>
#include <string_view>

namespace tabulon {

// The low 32 bits of a high-resolution tick counter.
using TickSource = std::function<quint32()>;
[[nodiscard]] TickSource SystemTicks();

// The generator behind the tag lengths: a linear congruential generator
// re-seeded from the tick counter before every draw.
class TagRandom {
public:
    explicit TagRandom(TickSource ticks) : m_ticks(std::move(ticks)) {}

    void Reseed() { m_state = m_ticks(); }
    // 0 to n - 1 for n > 0, 0 for n = 0, anything for n < 0.
    [[nodiscard]] qint32 Draw(qint32 n) noexcept;

private:
    TickSource m_ticks;
    quint32 m_state = 0;
};

// The first tick of a product's draws: made from the run's `source` and the
// product name alone, so that a name gets the same tags whatever rows stand
// before or after it, and other tags under another source.
[[nodiscard]] quint32 ProductTagSeed(quint32 source, std::string_view name) noexcept;

// The target length of one word: a draw below `min` is raised by `min`
// (wrapping in 32 bits), one above `max` set down to `max`.
[[nodiscard]] qint32 TargetLength(TagRandom& random, qint32 min, qint32 max);

// Appends the tag list of one product name to `out`: the words between
// single spaces (or line breaks: CR LF, a lone CR, a lone LF) whose length in UTF-16 units equals a
// length drawn anew for each word, joined with "|", then stripped of , . ( ) ! - / ? ; : # } {
void PickTagWords(std::string_view name, qint32 min, qint32 max, TagRandom& random,
                  std::string& out);

} // namespace tabulon
