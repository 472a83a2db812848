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
// made on the parts of its text in order. It stays UTF-8 while its valid
// multi-byte sequences outnumber the bytes that are no UTF-8 (a stray byte
// of a Windows program in a UTF-8 feed, read as the Windows-1252 letter it
// is); a text with a few such bytes and no sequence at all is Windows-1252,
// and the load reads it again as that.
class Utf8Guess {
public:
    void Add(const Utf8Tally& part) noexcept
    {
        m_sequences += part.sequences;
        m_invalid += part.invalid;
    }
    // Enough is known to read the file as Windows-1252 now.
    [[nodiscard]] bool GivesUp() const noexcept { return m_invalid >= kEnough && m_sequences == 0; }
    // At the end: UTF-8 it is.
    [[nodiscard]] bool Holds() const noexcept { return m_invalid == 0 || m_sequences > m_invalid; }

private:
    static constexpr std::uint64_t kEnough = 16;
    std::uint64_t m_sequences = 0;
    std::uint64_t m_invalid = 0;
};

} // namespace tabulon
