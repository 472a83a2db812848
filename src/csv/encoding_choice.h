#pragma once

#include "csv/chunk_reader.h"
#include "csv/csv_import.h"
#include "model/encodings.h"

#include <cstdint>

namespace tabulon {

// The encoding decision: the byte-order mark, else the option. Answers how
// the load's chunk loop turns the bytes into text: Utf8, broken sequences
// repaired; Ansi, as Windows-1252; Automatic, as UTF-8 until a broken
// sequence turns up, which ends the loop. Leaves the buffer at the first
// byte after the mark; a UTF-16 file is read whole and left in the buffer as
// UTF-8. `allValid`: the buffer is known to be clean UTF-8.
[[nodiscard]] ReadAs ChooseReading(ChunkReader& reader, ReadAs readAs, bool& allValid);

// The choice of a load that reads a file as UTF-8 until it proves otherwise,
// made on the parts of its text in order. A text is UTF-8 when its valid
// multi-byte sequences outnumber its bytes that are no UTF-8 (a stray byte
// of a Windows program in a UTF-8 feed, read as the Windows-1252 letter it
// is), unless fewer than kLook sequences come before its kLook-th such
// byte: then it is Windows-1252 at once (an old Windows feed, told within
// its first lines), and the load reads it again as that. Both depend on
// the bytes alone, not on where the load cut them into parts.
class Utf8Guess {
public:
    // The next part of the text, in order, with its TallyUtf8.
    void Add(std::string_view part, const Utf8Tally& tally) noexcept
    {
        if (!m_looked && m_invalid + tally.invalid >= kLook) {
            m_looked = true;
            m_gaveUp = m_sequences + SequencesBeforeInvalid(part, kLook - m_invalid) < kLook;
        }
        m_sequences += tally.sequences;
        m_invalid += tally.invalid;
    }
    // Windows-1252 it is, known now.
    [[nodiscard]] bool GivesUp() const noexcept { return m_gaveUp; }
    // At the end: UTF-8 it is.
    [[nodiscard]] bool Holds() const noexcept
    {
        return !m_gaveUp && (m_invalid == 0 || m_sequences > m_invalid);
    }

private:
    static constexpr std::uint64_t kLook = 16;
    std::uint64_t m_sequences = 0;
    std::uint64_t m_invalid = 0;
    bool m_looked = false;
    bool m_gaveUp = false;
};

} // namespace tabulon
