#pragma once

#include <QtGlobal>

#include <functional>

namespace tabulon {

// Told how far a long command has come (done of total, in the command's own
// unit) between chunks of work; answers false to cancel it. A cancelled
// command leaves tables and files as they were.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Rows a command works through between two questions to its Progress.
inline constexpr int kProgressRows = 4096;

// The Progress of part `part` (from 0) of a command done in `parts` parts
// of equal share, each counting in its own unit; empty without `whole`.
// `whole` must outlive it.
[[nodiscard]] inline Progress PartOf(const Progress& whole, int part, int parts)
{
    if (!whole) {
        return {};
    }
    return [&whole, part, parts](qint64 done, qint64 total) {
        constexpr qint64 kShare = 1000;
        return total <= 0 || whole(part * kShare + done * kShare / total, parts * kShare);
    };
}

// Whether a command goes on after `done` of `total`: asks `progress` every
// kProgressRows; without a Progress it always goes on.
[[nodiscard]] inline bool GoOn(const Progress& progress, qint64 done, qint64 total)
{
    return !progress || done % kProgressRows != 0 || progress(done, total);
}

} // namespace tabulon
