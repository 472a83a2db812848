#include "csv/comma_text.h"

#include "model/grid.h"

#include <array>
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
    for (const char ch : cell) {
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
