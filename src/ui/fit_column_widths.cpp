#include "ui/fit_column_widths.h"

#include "model/grid.h"
#include "model/parallel.h"
#include "ui/grid_view_state.h"

#include <QFontMetrics>
#include <QHash>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tabulon {

namespace {

constexpr int kGridLineWidth = 1;
constexpr int kMargin = 5;
constexpr std::size_t kFirstMeasured = 16;

// The width of a text as the sum of its characters' advances, learnt once
// per character (in fractions of a pixel, as the text is laid out). The
// grids draw without kerning (WindowFont), so for most scripts the sum,
// rounded as the drawn width is, is the width; where shaping narrows a text
// it is still an upper bound. Only texts whose sum beats the widest so far
// are measured for real, and the first of them usually settles it.
class AdvanceSums {
public:
    explicit AdvanceSums(const QFont& font) : m_metrics(font), m_bmp(0x10000, -1)
    {
        std::int64_t widestAscii = 0;
        for (char16_t ch = 0; ch < 0x80; ++ch) {
            m_ascii[ch] = Advance(ch);
            widestAscii = std::max(widestAscii, m_ascii[ch]);
        }
        // Any other character takes at least two bytes and at most the
        // font's widest advance.
        m_perByte = std::max(widestAscii, ToFixed(std::max(m_metrics.maxWidth(), 1.0)) / 2 + 1);
    }

    // No text of this many bytes is wider.
    [[nodiscard]] qint64 ByLength(std::size_t bytes) const noexcept
    {
        return Rounded(static_cast<std::int64_t>(bytes) * m_perByte);
    }

    [[nodiscard]] qint64 Sum(std::string_view utf8)
    {
        std::int64_t width = 0;
        const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
        const auto* end = p + utf8.size();
        while (p < end) {
            // Runs of ASCII, the bulk of a product list, add from a small table.
            while (p + 4 <= end && (p[0] | p[1] | p[2] | p[3]) < 0x80) {
                width += m_ascii[p[0]] + m_ascii[p[1]] + m_ascii[p[2]] + m_ascii[p[3]];
                p += 4;
            }
            if (p == end) {
                break;
            }
            char32_t ch = *p++;
            if (ch >= 0x80) {
                int more = ch >= 0xF0 ? 3 : ch >= 0xE0 ? 2 : 1;
                ch &= more == 3 ? 0x07 : more == 2 ? 0x0F : 0x1F;
                while (more-- > 0 && p < end) {
                    ch = (ch << 6) | (*p++ & 0x3F);
                }
                width += Advance(ch);
            } else {
                width += m_ascii[ch];
            }
        }
        return Rounded(width);
    }

private:
    // Advances are kept in 1/64 pixel, the unit text layout works in, so
    // that sums are exact.
    static std::int64_t ToFixed(double pixels) { return std::llround(pixels * 64); }
    // The drawn width is the laid-out width rounded to whole pixels.
    static qint64 Rounded(std::int64_t fixed) { return (fixed + 32) >> 6; }

    std::int64_t Advance(char32_t ch)
    {
        if (ch == u'\r' || ch == u'\n') {
            ch = u' '; // a cell is drawn on one line
        }
        if (ch < 0x10000) {
            std::int64_t& known = m_bmp[ch];
            if (known < 0) {
                known = ToFixed(
                    std::max(m_metrics.horizontalAdvance(QChar(static_cast<char16_t>(ch))), 0.0));
            }
            return known;
        }
        auto found = m_beyond.constFind(ch);
        if (found == m_beyond.constEnd()) {
            const QString text = QString::fromUcs4(&ch, 1);
            found = m_beyond.insert(ch, ToFixed(std::max(m_metrics.horizontalAdvance(text), 0.0)));
        }
        return *found;
    }

    QFontMetricsF m_metrics;
    std::array<std::int64_t, 128> m_ascii{};
    std::vector<std::int64_t> m_bmp;
    QHash<char32_t, std::int64_t> m_beyond;
    std::int64_t m_perByte = 64;
};

int Measure(const QFontMetrics& metrics, std::string_view utf8)
{
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    return metrics.horizontalAdvance(text);
}

int WidestText(const Grid& grid, int column, const QFontMetrics& metrics, AdvanceSums& sums)
{
    // The longest texts by bytes give a first widest, so that most others
    // fall away by their length alone.
    std::vector<std::pair<std::uint32_t, int>> longest; // (bytes, row)
    grid.ForEachCell(column, [&longest](int r, std::string_view cell) {
        const auto bytes = static_cast<std::uint32_t>(cell.size());
        if (longest.size() < kFirstMeasured) {
            longest.emplace_back(bytes, r);
            std::push_heap(longest.begin(), longest.end(), std::greater<>());
        } else if (bytes > longest.front().first) {
            std::pop_heap(longest.begin(), longest.end(), std::greater<>());
            longest.back() = {bytes, r};
            std::push_heap(longest.begin(), longest.end(), std::greater<>());
        }
        return true;
    });
    int widest = 0;
    for (const auto& [bytes, row] : longest) {
        if (bytes > 0) {
            widest = std::max(widest, Measure(metrics, grid.CellUtf8(column, row)));
        }
    }

    std::vector<std::pair<qint64, int>> candidates; // (advance sum, row)
    grid.ForEachCell(column, [&](int r, std::string_view cell) {
        if (sums.ByLength(cell.size()) > widest) {
            const qint64 sum = sums.Sum(cell);
            if (sum > widest) {
                candidates.emplace_back(sum, r);
            }
        }
        return true;
    });
    std::sort(candidates.begin(), candidates.end(), std::greater<>());
    QHash<std::string_view, int> measured; // repeated texts are measured once
    for (const auto& [sum, row] : candidates) {
        if (sum <= widest) {
            break;
        }
        const std::string_view cell = grid.CellUtf8(column, row);
        auto found = measured.constFind(cell);
        if (found == measured.constEnd()) {
            found = measured.insert(cell, Measure(metrics, cell));
        }
        widest = std::max(widest, *found);
    }
    return widest;
}

} // namespace

void FitColumnWidths(Grid& grid, GridViewState& view, int minWidth, const QFont& font,
                     WidthCache* cache)
{
    view.Follow(grid);
    const int columns = grid.ColCount();
    std::vector<int> widest(static_cast<std::size_t>(columns), 0);
    std::vector<std::uint64_t> stamps(static_cast<std::size_t>(columns));
    std::vector<int> toMeasure;
    if (cache != nullptr && cache->font != font) {
        cache->widest.clear();
        cache->font = font;
    }
    for (int c = 0; c < columns; ++c) {
        const std::uint64_t stamp = grid.ColumnStamp(c);
        stamps[static_cast<std::size_t>(c)] = stamp;
        if (cache != nullptr) {
            if (const auto known = cache->widest.find(stamp); known != cache->widest.end()) {
                widest[static_cast<std::size_t>(c)] = known->second;
                continue;
            }
        }
        toMeasure.push_back(c);
    }

    // Columns are measured on every core. Each worker keeps metrics of its
    // own, made and dropped on its thread, as Qt's font engines are made per
    // thread; the workers take the columns one by one.
    const int count = static_cast<int>(toMeasure.size());
    const qint64 cells = static_cast<qint64>(count) * grid.RowCount();
    // No worker when every width is known: its metrics cost more than a
    // small table's fitting.
    const int workers = count == 0 ? 0 : cells < 100'000 ? 1 : std::min(count, CoreCount());
    if (workers > 1) {
        // The font is looked up here before the workers ask for it: the
        // first thread to look up a font may read the system's list of fonts
        // with a regular expression, which leaves that thread a stack of its
        // own, and in the Windows build freeing that stack as a worker ended
        // crashed now and then.
        static_cast<void>(QFontMetricsF(font).horizontalAdvance(u'x'));
    }
    std::atomic<int> next{0};
    ParallelFor(workers, [&](int) {
        const QFontMetrics metrics(font);
        AdvanceSums sums(font);
        for (int i = next++; i < count; i = next++) {
            const int c = toMeasure[static_cast<std::size_t>(i)];
            widest[static_cast<std::size_t>(c)] = WidestText(grid, c, metrics, sums);
        }
    });
    if (cache != nullptr) {
        cache->widest.clear();
        for (int c = 0; c < columns; ++c) {
            cache->widest[stamps[static_cast<std::size_t>(c)]] =
                widest[static_cast<std::size_t>(c)];
        }
    }
    for (int c = 0; c < columns; ++c) {
        if (widest[static_cast<std::size_t>(c)] > minWidth) {
            view.SetColWidth(c, widest[static_cast<std::size_t>(c)] + kGridLineWidth + kMargin);
        }
    }
}

} // namespace tabulon
