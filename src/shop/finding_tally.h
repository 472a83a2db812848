#pragma once

#include "shop/finding.h"

#include <cstddef>
#include <vector>

namespace tabulon {

// What "Prüfen" looks for, each kind counted on its own; errors first.
enum class FindingKind {
    Price,
    Image,
    EmptyName,
    DuplicateSku,
    NoExternalUrl,
    VariationWithoutParent,
    SameVariation,
    ExternalVariation,
    VariationWithoutValue,
    StockStatus,
    HeaderRow, // the first kind that warns
    LongLevel,
    LineBreak,
    Formula,
    ImageIsLink, // the last
};
inline constexpr int kFindingKindCount = static_cast<int>(FindingKind::ImageIsLink) + 1;

[[nodiscard]] Finding::Severity SeverityOf(FindingKind kind);

// The findings of part of the table: of each kind and column the first
// kKeptFindings, and how many there were.
class FindingTally {
public:
    explicit FindingTally(int columns);

    // `text` makes the finding's text; it is asked only for a kept one.
    template <class Text> void Add(FindingKind kind, int row, int column, Text&& text)
    {
        const std::size_t slot = Slot(kind, column);
        if (++m_counts[slot] <= kKeptFindings) {
            m_kept[slot].push_back({SeverityOf(kind), row, column, text()});
        }
    }

    // Adds the findings of the rows after these.
    void Append(FindingTally&& later);

    // Every kept finding and, for each kind and column with more, one that
    // counts the rest ("und 5 weitere Preise ohne Dezimalpunkt"); errors
    // first, then by row and column.
    [[nodiscard]] std::vector<Finding> Sorted() const;

private:
    [[nodiscard]] std::size_t Slots() const;
    [[nodiscard]] std::size_t Slot(FindingKind kind, int column) const;

    int m_columns;
    std::vector<std::vector<Finding>> m_kept;
    std::vector<qint64> m_counts;
};

} // namespace tabulon
