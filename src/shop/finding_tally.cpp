/*
 * Collects findings in one slot per kind and column, where a bounded number is kept whole and the
 * others are only counted. Tallies of consecutive parts of a table are joined with Append, in row
 * order, and Sorted then makes the final list, with one summing entry for each slot that had more
 * than it kept.
 */
#include "shop/finding_tally.h"

#include "model/integer_text.h"

#include <algorithm>
#include <limits>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// How the finding that counts the rest names them: "und 5 weitere Preise ...".
QString PluralOf(FindingKind kind)
{
    switch (kind) {
    case FindingKind::Price:
        return u"Preise ohne Dezimalpunkt"_s;
    case FindingKind::Image:
        return u"Bilder ohne gültige Adresse"_s;
    case FindingKind::EmptyName:
        return u"leere Produktnamen"_s;
    case FindingKind::DuplicateSku:
        return u"doppelte Artikelnummern"_s;
    case FindingKind::NoExternalUrl:
        return u"externe Produkte ohne Produktlink"_s;
    case FindingKind::HeaderRow:
        return u"Zeilen gleich der Überschriftenzeile"_s;
    case FindingKind::LongLevel:
        return u"zu lange Kategorie-Ebenen"_s;
    case FindingKind::LineBreak:
        return u"Zeilenumbrüche"_s;
    case FindingKind::Formula:
        return u"Texte, die wie eine Formel beginnen"_s;
    case FindingKind::ImageIsLink:
        return u"Bilder gleich dem Produktlink"_s;
    case FindingKind::VariationWithoutParent:
        return u"Varianten ohne ihr Stammprodukt"_s;
    case FindingKind::SameVariation:
        return u"Varianten mit den Werten einer anderen"_s;
    case FindingKind::ExternalVariation:
        return u"externe Produkte als Varianten"_s;
    case FindingKind::VariationWithoutValue:
        return u"Varianten ohne Wert eines Attributs"_s;
    case FindingKind::StockStatus:
        return u"Lagerstatus, die WooCommerce nicht liest"_s;
    }
    return {};
}

} // namespace

Finding::Severity SeverityOf(FindingKind kind)
{
    // Rests on the order of the enumerators: a kind placed before HeaderRow is an error, one from
    // there on a warning.
    return kind < FindingKind::HeaderRow ? Finding::Severity::Error : Finding::Severity::Warning;
}

FindingTally::FindingTally(int columns) : m_columns(columns), m_kept(Slots()), m_counts(Slots(), 0)
{
}

// Both tallies need the same number of columns, or the slots would not match. Slots with 70 and 50
// findings join to 100 kept and a count of 120, so Sorted reports 20 more.
void FindingTally::Append(FindingTally&& later)
{
    for (std::size_t slot = 0; slot < m_kept.size(); ++slot) {
        for (Finding& finding : later.m_kept[slot]) {
            if (m_kept[slot].size() < static_cast<std::size_t>(kKeptFindings)) {
                m_kept[slot].push_back(std::move(finding));
            }
        }
        m_counts[slot] += later.m_counts[slot];
    }
}

std::vector<Finding> FindingTally::Sorted() const
{
    std::vector<Finding> all;
    for (std::size_t slot = 0; slot < m_kept.size(); ++slot) {
        all.insert(all.end(), m_kept[slot].begin(), m_kept[slot].end());
        const qint64 rest = m_counts[slot] - static_cast<qint64>(m_kept[slot].size());
        if (rest > 0) {
            // Undoes Slot: with 4 columns each kind has 5 slots, so Image (1) in column 2 is slot
            // 1 * 5 + 3 = 8, and 8 / 5 = 1, 8 % 5 - 1 = 2.
            const auto kind =
                static_cast<FindingKind>(slot / static_cast<std::size_t>(m_columns + 1));
            const int column = static_cast<int>(slot % static_cast<std::size_t>(m_columns + 1)) - 1;
            all.push_back({SeverityOf(kind), -1, column,
                           u"und %1 weitere %2"_s.arg(GroupedNumber(rest), PluralOf(kind)), rest});
        }
    }
    // A finding without a row sorts as if it had the largest one, so the summing entries follow
    // the single findings of their severity. Ties keep the slot order, that is by kind.
    std::ranges::stable_sort(all, [](const Finding& a, const Finding& b) {
        const auto key = [](const Finding& f) {
            return std::make_tuple(f.severity, f.row < 0 ? std::numeric_limits<int>::max() : f.row,
                                   f.column);
        };
        return key(a) < key(b);
    });
    return all;
}

std::size_t FindingTally::Slots() const
{
    return static_cast<std::size_t>(kFindingKindCount) * static_cast<std::size_t>(m_columns + 1);
}

std::size_t FindingTally::Slot(FindingKind kind, int column) const
{
    // The shift by one gives column -1, a finding about the whole row, the first slot of its kind.
    return static_cast<std::size_t>(kind) * static_cast<std::size_t>(m_columns + 1) +
           static_cast<std::size_t>(column + 1);
}

} // namespace tabulon
