#include "model/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tabulon {

int CoreCount() noexcept
{
    return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1U));
}

bool ParallelFor(int count, const std::function<void(int)>& work, const Progress& progress,
                 int minItemsForThreads)
{
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    std::mutex failureMutex;
    std::exception_ptr failure;
    const auto runOne = [&](int i) {
        try {
            work(i);
            ++done;
        } catch (...) {
            const std::lock_guard lock(failureMutex);
            if (!failure) {
                failure = std::current_exception();
            }
            stop = true;
        }
    };

    const int helpers = count < minItemsForThreads ? 0 : std::min(CoreCount(), count) - 1;
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(helpers));
    for (int t = 0; t < helpers; ++t) {
        threads.emplace_back([&] {
            // An item once taken always runs, so the items before a failing
            // one have all run.
            while (!stop) {
                const int i = next++;
                if (i >= count) {
                    break;
                }
                runOne(i);
            }
        });
    }
    bool cancelled = false;
    while (!stop) {
        if (progress && !progress(done, count)) {
            cancelled = true;
            stop = true;
            break;
        }
        const int i = next++;
        if (i >= count) {
            break;
        }
        runOne(i);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    // A cancel while the last items ran still counts.
    if (!cancelled && progress && !progress(count, count)) {
        cancelled = true;
    }
    return !cancelled;
}

} // namespace tabulon
