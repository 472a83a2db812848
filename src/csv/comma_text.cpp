#include "csv/comma_text.h"

#include "model/grid.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tabulon {

namespace {

constexpr std::array<bool, 256> MakeNeedsQuotes()
{
    std::array<bool, 256> table{};
    for (int b = 0x01; b <= 0x20; ++b) {
        table[static_cast<std::size_t>(b)] = true;
    }
    table['"'] = true;
    table[','] = true;
    return table;
}

constexpr std::array<bool, 256> kNeedsQuotes = MakeNeedsQuotes();

bool NeedsQuotes(std::string_view cell) noexcept
{
    // Eight bytes at a time: a word with no byte below "!" and no quote or
    // comma needs no closer look; the others are looked at byte by byte.
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const auto hasByteBelow = [](std::uint64_t v, std::uint64_t n) {
        return (v - kOnes * n) & ~v & kHighs;
    };
    const auto hasZeroByte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    std::size_t i = 0;
    while (i + 8 <= cell.size()) {
        std::uint64_t word;
        std::memcpy(&word, cell.data() + i, 8);
        if ((hasByteBelow(word, 0x21) | hasZeroByte(word ^ (kOnes * '"')) |
             hasZeroByte(word ^ (kOnes * ','))) != 0) {
            break;
        }
        i += 8;
    }
    for (const char ch : cell.substr(i)) {
        if (kNeedsQuotes[static_cast<unsigned char>(ch)]) {
            return true;
        }
    }
    return false;
}

void AppendQuoted(std::string_view cell, std::string& out)
{
    out.push_back('"');
    std::size_t from = 0;
    while (true) {
        const std::size_t quote = cell.find('"', from);
        if (quote == std::string_view::npos) {
            out.append(cell.substr(from));
            break;
        }
        out.append(cell.substr(from, quote + 1 - from));
        out.push_back('"');
        from = quote + 1;
    }
    out.push_back('"');
}

} // namespace

void FormatCommaText(const Grid& table, int row, std::string& out)
{
    const int cols = table.ColCount();
    if (cols == 1 && table.CellUtf8(0, row).empty()) {
        out.append("\"\"");
        return;
    }
    for (int c = 0; c < cols; ++c) {
        if (c > 0) {
            out.push_back(',');
        }
        const std::string_view cell = table.CellUtf8(c, row);
        if (NeedsQuotes(cell)) {
            AppendQuoted(cell, out);
        } else {
            out.append(cell);
        }
    }
}

} // namespace tabulon
