/*
 * Works out which column names a row and which cells decide whether the row has changed, and
 * builds the texts and tables that follow from these keys. ComparedColumns fixes the choice and
 * the order of the cells, and MarkLines hashes each row's cells in the order it is given, so
 * hashes can be compared only between runs that used the same list of names. FindKeyColumn reports
 * a missing key as a text instead of throwing, and KeyProblemError returns its error for the
 * caller to throw. Row 0 is the header row, and the functions keep no state between calls.
 */
#include "session/export_keys.h"

#include "csv/header_numbers.h"
#include "model/encodings.h"
#include "model/grid.h"
#include "model/integer_text.h"
#include "shop/export_state.h"
#include "shop/import_check.h"
#include "shop/importer.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// The rows named in a message of keys that are empty or repeated.
constexpr int kNamedRows = 10;

// The rows whose key is empty or stood in an earlier row, one a line.
QString KeyProblemRows(const Grid& table, int column)
{
    QStringList lines;
    // Rows that found no place in the list. Empty keys are gathered first and repeated ones after
    // them, so the list is not in row order throughout, and ten empty keys leave no room for a
    // repeated one.
    qint64 more = 0;
    table.ForEachCell(column, [&](int row, std::string_view cell) {
        if (row > 0 && KeyText(cell).empty()) {
            if (lines.size() < kNamedRows) {
                lines += u"Zeile %1: keine Artikelnummer"_s.arg(row);
            } else {
                ++more;
            }
        }
        return true;
    });
    // One finding more than fits is asked for: with eleven repeated keys and no empty one, ten are
    // named and the eleventh sets `more` to 1, which brings the closing line.
    for (const Finding& finding : RepeatedKeyFindings(table, column, kNamedRows + 1)) {
        if (lines.size() < kNamedRows) {
            lines += u"Zeile %1: %2"_s.arg(finding.row).arg(finding.text);
        } else {
            ++more;
        }
    }
    QString text = lines.join(u'\n');
    // No number is given, because the repeated keys were asked for up to a limit and `more` may be
    // less than the true count.
    if (more > 0) {
        text += u"\n… und weitere"_s;
    }
    return text;
}

// The hash of the cells of the row `inBlock` without their bytes beyond
// ASCII, framed as MarkLines frames a line.
std::uint64_t AsciiHash(const std::vector<TextColumn::BlockCells>& cells, std::uint32_t inBlock,
                        std::string& ascii)
{
    ascii.clear();
    for (const TextColumn::BlockCells& column : cells) {
        std::string_view rest = column.Get(inBlock);
        const std::size_t start = ascii.size();
        // Room for the length, which is known only once the high bytes have been dropped.
        ascii.append(sizeof(std::uint32_t), '\0');
        // The runs of ASCII go over whole, each high byte is left out.
        while (!rest.empty()) {
            // The run and the high byte that ended it go together; the min covers a run that
            // reaches the end of the cell. "Käse" is five bytes in UTF-8: "K" is kept, the two
            // bytes of "ä" go one per pass, "se" is kept, and the length written is 3.
            const std::size_t run = AsciiPrefix(rest);
            ascii.append(rest.data(), run);
            rest.remove_prefix(std::min(rest.size(), run + 1));
        }
        const auto length =
            static_cast<std::uint32_t>(ascii.size() - start - sizeof(std::uint32_t));
        // data() is asked for again here, since the appends may have moved the buffer.
        std::memcpy(ascii.data() + start, &length, sizeof length);
    }
    return RowHash(ascii);
}

} // namespace

void MarkLines(const Grid& written, const std::vector<int>& compared, std::uint64_t seed,
               const std::function<std::string_view(int row)>& keyOf, LineBlock& block)
{
    // Three marks lie side by side for each line: the fifth line of the block has the marks 12 to
    // 14.
    block.marks.resize(kLineMarks * static_cast<std::size_t>(block.Count()));
    std::vector<TextColumn::BlockCells> cells(compared.size());
    std::string line;
    std::string ascii;
    const int end = block.first + block.Count();
    for (int row = block.first; row < end;) {
        const int storage = row / TextColumn::kBlockRows;
        // A block of lines may start or end inside a storage block, so each pass stops at
        // whichever end comes first, and the cells are fetched once for that stretch.
        const int blockEnd = std::min(end, (storage + 1) * TextColumn::kBlockRows);
        for (std::size_t k = 0; k < compared.size(); ++k) {
            cells[k] = written.CellsOfBlock(compared[k], storage);
        }
        for (; row < blockEnd; ++row) {
            const auto inBlock = static_cast<std::uint32_t>(row % TextColumn::kBlockRows);
            // The size is summed before anything is written, so that the raw pointer `at` stays
            // valid and ends exactly at the end of `line`.
            std::size_t size = 0;
            for (const TextColumn::BlockCells& column : cells) {
                size += sizeof(std::uint32_t) + column.Get(inBlock).size();
            }
            line.resize(size);
            char* at = line.data();
            bool allAscii = true;
            for (const TextColumn::BlockCells& column : cells) {
                const std::string_view cell = column.Get(inBlock);
                // The length makes the cell borders part of the hash: without it the cells "ab",
                // "c" and "a", "bc" would give the same text.
                const auto length = static_cast<std::uint32_t>(cell.size());
                std::memcpy(at, &length, sizeof length);
                at += sizeof length;
                // An empty view may hold a null pointer, which memcpy must not be given even for
                // zero bytes.
                if (!cell.empty()) {
                    std::memcpy(at, cell.data(), cell.size());
                    at += cell.size();
                    allAscii = allAscii && AsciiPrefix(cell) == cell.size();
                }
            }
            const auto i = static_cast<std::size_t>(row - block.first);
            const std::uint64_t hash = RowHash(line);
            // The seed goes into the first mark alone. For a line all in ASCII the third mark is
            // therefore the first one with the seed taken out, and the second pass over the cells
            // is spared.
            block.marks[kLineMarks * i] = hash ^ seed;
            block.marks[kLineMarks * i + 1] = KeyIndex::KeyHash(keyOf(row));
            block.marks[kLineMarks * i + 2] = allAscii ? hash : AsciiHash(cells, inBlock, ascii);
        }
    }
}

KeyColumn FindKeyColumn(const Grid& table, const ExportSettings& settings)
{
    // There may be fewer roles than columns; a column beyond them counts as having none.
    const auto roleOf = [&](int column) {
        return column < static_cast<int>(settings.roles.size())
                   ? settings.roles[static_cast<std::size_t>(column)]
                   : Role::None;
    };
    if (settings.keyColumn.isEmpty()) {
        for (int c = 0; c < table.ColCount(); ++c) {
            // With several SKU columns the leftmost wins.
            if (roleOf(c) == Role::Sku) {
                return {c, {}};
            }
        }
        return {-1, u"keine Spalte hat die Rolle SKU (Artikelnummer), und keine "
                    "\"Schlüsselspalte\" ist angegeben"_s};
    }
    const std::optional<int> column = TryParseInteger(settings.keyColumn);
    if (!column) {
        return {-1,
                u"die \"Schlüsselspalte\" ist keine Spaltennummer: %1"_s.arg(settings.keyColumn)};
    }
    // Columns count from 0. This check has to come before roleOf below, which guards the upper end
    // alone and would index the roles with a negative number.
    if (*column < 0 || *column >= table.ColCount()) {
        return {-1, u"die Schlüsselspalte %1 gibt es nicht"_s.arg(*column)};
    }
    if (settings.importer == Importer::WooCommerce && roleOf(*column) != Role::Sku) {
        return {-1, u"der WooCommerce-Importer erkennt ein Produkt an seiner Artikelnummer: die "
                    "Schlüsselspalte %1 braucht die Rolle SKU"_s.arg(*column)};
    }
    return {*column, {}};
}

Error KeyProblemError(const Grid& table, int column)
{
    return Error(u"\"nur Änderungen\" braucht in jeder Zeile eine eigene Artikelnummer in %1; es "
                 "wurde nichts exportiert.\n"_s.arg(FindingColumnText(table, column)) +
                 KeyProblemRows(table, column));
}

Grid RemovedTable(const std::vector<RemovedKey>& gone, Importer importer,
                  std::string_view keyHeader)
{
    const bool woo = importer == Importer::WooCommerce;
    // One row more than there are keys, for the header; with no keys the table is that header
    // alone.
    Grid removed(woo ? 2 : 1, static_cast<int>(gone.size()) + 1);
    if (woo) {
        removed.SetCellUtf8(0, 0, WooCommerceHeader(Role::Sku).toStdString());
        removed.SetCellUtf8(1, 0, WooCommerceHeader(Role::Published).toStdString());
    } else {
        removed.SetCellUtf8(0, 0, keyHeader);
    }
    for (std::size_t i = 0; i < gone.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        removed.SetCellUtf8(0, row, gone[i].key);
        if (woo) {
            removed.SetCellUtf8(1, row, gone[i].variation ? "0" : "-1");
        }
    }
    return removed;
}

std::vector<int> ComparedColumns(const Grid& written, Importer importer, std::string& names)
{
    std::vector<std::pair<std::string, int>> byName;
    for (int c = 0; c < written.ColCount(); ++c) {
        if (importer == Importer::WooCommerce) {
            const std::string header(written.CellUtf8(c, 0));
            if (IsWooCommerceFieldHeader(header)) {
                byName.emplace_back(header, c);
            }
        } else {
            byName.emplace_back(RecordedHeader(written, c).toStdString(), c);
        }
    }
    // Sorted by the bytes of the name, so the language of the system plays no part; columns of the
    // same name keep their order in the table. The headers "Preis", "Name" in columns 0 and 1 give
    // the columns 1, 0 and the names "Name\nPreis\n".
    std::ranges::stable_sort(byName, {}, &std::pair<std::string, int>::first);
    std::vector<int> columns;
    names.clear();
    for (const auto& [name, column] : byName) {
        names += name;
        names += '\n';
        columns.push_back(column);
    }
    return columns;
}

} // namespace tabulon
