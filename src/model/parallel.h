#pragma once

#include "model/progress.h"

#include <functional>

namespace tabulon {

// The cores ParallelFor spreads its work over (at least 1).
[[nodiscard]] int CoreCount() noexcept;

// Runs `work(i)` for every i in 0..count-1, spread over the machine's cores,
// each index once; the calling thread works too and alone asks `progress`
// (done of count) between its items and once more at the end. When that
// answers false, no further item starts and false comes back. A failure of
// an item stops the rest and is thrown again here. Small jobs (`count` below
// `minItemsForThreads`) run on the calling thread alone.
bool ParallelFor(int count, const std::function<void(int)>& work, const Progress& progress = {},
                 int minItemsForThreads = 2);

} // namespace tabulon
