#pragma once

#include "csv/chunk_reader.h"
#include "csv/csv_import.h"

namespace tabulon {

// The encoding decision: the byte-order mark, else the option. Answers how
// the load's chunk loop turns the bytes into text: Utf8, broken sequences
// repaired; Ansi, as Windows-1252; Automatic, as UTF-8 until a broken
// sequence turns up, which ends the loop. Leaves the buffer at the first
// byte after the mark; a UTF-16 file is read whole and left in the buffer as
// UTF-8. `allValid`: the buffer is known to be clean UTF-8.
[[nodiscard]] ReadAs ChooseReading(ChunkReader& reader, ReadAs readAs, bool& allValid);

} // namespace tabulon
