#pragma once

#include "csv/csv_export.h"
#include "model/error.h"
#include "shop/importer.h"
#include "steps/export_settings.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

class Grid;

// What tells the rows of an export apart: the column of their keys; and
// what of a row tells a changed one from an unchanged one.

// The column whose text is a row's key, or why there is none.
struct KeyColumn {
    int column = -1;
    QString problem;
};

// The "Schlüsselspalte" of `settings`, or else the column with the role SKU;
// for WooCommerce a named key column must have that role (WooCommerce finds
// products by it).
[[nodiscard]] KeyColumn FindKeyColumn(const Grid& table, const ExportSettings& settings);

// The refusal of "nur Änderungen" when a key of `column` is empty or stood
// in an earlier row, naming the rows (ten at most).
[[nodiscard]] Error KeyProblemError(const Grid& table, int column);

// A key that goes, and whether it is a variation.
struct RemovedKey {
    std::string_view key;
    bool variation = false;
};

// The rows of the export of removed keys: for WooCommerce "SKU" and
// "Published" -1 (the importer makes the product a draft and changes nothing
// else of it; a variation 0, private, which disables it: the importer takes
// -1 for a variation as published), for the plugin the key column alone,
// under `keyHeader`.
[[nodiscard]] Grid RemovedTable(const std::vector<RemovedKey>& gone, Importer importer,
                                std::string_view keyHeader);

// The columns of the table as written (`written`) whose cells tell a
// changed row from an unchanged one, in the order of their names, so that
// the supplier's order of columns changes nothing: for WooCommerce those it
// maps (the columns with a role: a column it ignores never changes what the
// shop stores), for the plugin every column. `names` gets their names, one
// a line.
[[nodiscard]] std::vector<int> ComparedColumns(const Grid& written, Importer importer,
                                               std::string& names);

// The marks MarkLines gives each line, in LineBlock::marks: the hash of its
// compared cells (xor a seed), the hash of its key (KeyIndex::KeyHash) and
// the hash of its compared cells without their bytes beyond ASCII (for
// AsciiPrint).
inline constexpr std::size_t kLineMarks = 3;

// On a formatting thread: the marks of each line of `block` of the table as
// written (`written`), its compared cells `compared` (ComparedColumns), its
// key read through `keyOf`. A line's compared cells are hashed as one text:
// each cell after its length (4 bytes, in the machine's order), in the order
// of `compared`; without the bytes beyond ASCII framed the same way, so
// that for a line all ASCII that hash is the line's own. The cells are read
// a storage block at a time.
void MarkLines(const Grid& written, const std::vector<int>& compared, std::uint64_t seed,
               const std::function<std::string_view(int row)>& keyOf, LineBlock& block);

} // namespace tabulon
