#pragma once

#include "csv/csv_import.h"
#include "model/encodings.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace tabulon {

class ChunkReader;

// The end of a load's reading: a table, a cancel, or (when guessing) bytes
// that are no UTF-8.
struct LoadOutcome {
    std::optional<ImportResult> result;
    bool notUtf8 = false;
};

// Reads the records of `reader`'s source into a table on `threads` cores, the
// same table the reading record after record gives.
//
// The bytes come in batches. Each batch is cut into pieces, and each piece is
// read on a core of its own from the first place in it where a record seems
// to begin (a line that has as many fields as the header). Whether a record
// really begins there depends on every byte before it (a quoted field may
// hold line breaks; a quote inside an unquoted field is text), so the pieces
// are then checked in order: a piece counts when it began where the one
// before it ended, and one that began elsewhere is read again from there
// (all such pieces side by side, as often as needed). The records' cells go
// into the table in whole blocks of rows, each block on one core; the
// table's columns then take those blocks over without copying them.
//
// `encoding` is Utf8 or CodePage; `guessing`: the load stops with notUtf8 at
// the first bytes that are no UTF-8. `allValid`: the bytes are known to be
// clean UTF-8 already.
// How many bytes each piece of a batch of LoadRecordsInParallel holds: an
// eighth of `chunkBytes`, one byte at least.
[[nodiscard]] std::size_t ParallelPieceBytes(std::size_t chunkBytes);

// How many bytes a batch of LoadRecordsInParallel holds at least (one that
// ends inside a record grows): pieces of an eighth of `chunkBytes`, four for
// each of `threads` cores up to four chunks, two for each at least, and
// never less than a chunk.
[[nodiscard]] std::size_t ParallelBatchBytes(std::size_t chunkBytes, int threads);

[[nodiscard]] LoadOutcome LoadRecordsInParallel(ChunkReader& reader, Encoding encoding,
                                                bool guessing, bool allValid,
                                                const ImportOptions& options, const QString& name,
                                                qint64 totalBytes, int threads);

} // namespace tabulon
