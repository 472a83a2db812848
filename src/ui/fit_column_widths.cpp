#include "ui/fit_column_widths.h"

#include "model/grid.h"

#include <QFontMetrics>
#include <QHash>

#include <algorithm>
#include <array>
#include <vector>

namespace tabulon {

namespace {

constexpr int kGridLineWidth = 1;
constexpr int kMargin = 5;

// Upper bounds for the width of a text, from its bytes alone: an ASCII
// character takes its own advance, any other character at most the font's
// widest one (it has a lead byte and continuation bytes, which take nothing).
// A sum of advances bounds a text as long as kerning only narrows pairs, as
// it does in the usual interface fonts; a glyph that a fallback font draws
// wider than the grid font's widest is the one case this can miss.
class WidthBounds {
public:
    explicit WidthBounds(const QFontMetrics& metrics)
        : m_widest(std::max(metrics.maxWidth(), 1))
    {
        for (int b = 0; b < 256; ++b) {
            if (b < 0x80) {
                const QChar ch = (b == '\r' || b == '\n') ? QChar(u' ') : QChar(static_cast<char16_t>(b));
                m_byByte[static_cast<std::size_t>(b)] = std::max(metrics.horizontalAdvance(ch), 0);
                m_widest = std::max(m_widest, m_byByte[static_cast<std::size_t>(b)]);
            } else if (b >= 0xC0) {
                m_byByte[static_cast<std::size_t>(b)] = -1; // filled in below
            }
        }
        for (int& width : m_byByte) {
            if (width < 0) {
                width = m_widest;
            }
        }
    }

    // No text of this many bytes is wider.
    [[nodiscard]] qint64 ByLength(std::size_t bytes) const noexcept { return static_cast<qint64>(bytes) * m_widest; }

    [[nodiscard]] qint64 ByText(std::string_view text) const noexcept
    {
        qint64 width = 0;
        for (const char ch : text) {
            width += m_byByte[static_cast<unsigned char>(ch)];
        }
        return width;
    }

private:
    std::array<int, 256> m_byByte{};
    int m_widest;
};

// A cell is drawn on one line: its line breaks take the room of a space.
QString AsDrawn(std::string_view utf8)
{
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    return text;
}

int WidestText(const Grid& grid, int column, const QFontMetrics& metrics, const WidthBounds& bounds)
{
    const int rows = grid.RowCount();
    std::vector<std::pair<std::uint32_t, int>> byLength; // (bytes, row), longest first
    byLength.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        const auto bytes = static_cast<std::uint32_t>(grid.CellUtf8(column, r).size());
        if (bytes > 0) {
            byLength.emplace_back(bytes, r);
        }
    }
    int widest = 0;
    QHash<QString, int> measured; // repeated texts are measured once
    // The whole column need not be sorted: the longest come in growing batches.
    std::size_t done = 0;
    std::size_t batch = 256;
    while (done < byLength.size()) {
        const std::size_t end = std::min(byLength.size(), done + batch);
        std::partial_sort(byLength.begin() + static_cast<std::ptrdiff_t>(done),
                          byLength.begin() + static_cast<std::ptrdiff_t>(end), byLength.end(),
                          std::greater<>());
        for (std::size_t i = done; i < end; ++i) {
            if (bounds.ByLength(byLength[i].first) <= widest) {
                return widest; // nothing shorter can be wider
            }
            const std::string_view cell = grid.CellUtf8(column, byLength[i].second);
            if (bounds.ByText(cell) <= widest) {
                continue;
            }
            const QString text = AsDrawn(cell);
            auto found = measured.constFind(text);
            if (found == measured.constEnd()) {
                found = measured.insert(text, metrics.horizontalAdvance(text));
            }
            widest = std::max(widest, *found);
        }
        done = end;
        batch *= 4;
    }
    return widest;
}

} // namespace

void FitColumnWidths(Grid& grid, int minWidth, const QFont& font)
{
    const QFontMetrics metrics(font);
    const WidthBounds bounds(metrics);
    for (int c = 0; c < grid.ColCount(); ++c) {
        const int widest = WidestText(grid, c, metrics, bounds);
        if (widest > minWidth) {
            grid.SetColWidth(c, widest + kGridLineWidth + kMargin);
        }
    }
}

} // namespace tabulon
