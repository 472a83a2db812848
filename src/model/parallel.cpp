/*
 * Spreads numbered items over threads in two ways: ParallelFor starts threads for one job and
 * joins them before it ends, while WorkerTeam keeps its threads asleep between rounds. Both hand
 * out items from a shared counter, so a slow item holds up only the thread that took it. Both keep
 * the first exception an item throws, hand out no more items once it is noted, and rethrow it on
 * the calling thread when the helpers are done.
 */
#include "model/parallel.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tabulon {

int CoreCount() noexcept
{
    // The cores this process may run on, which a user (or a benchmark) may
    // have narrowed; the standard library counts all of the machine's.
    return std::max(QThread::idealThreadCount(), 1);
}

bool ParallelFor(int count, const std::function<void(int)>& work, const Progress& progress,
                 int minItemsForThreads)
{
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    std::mutex failureMutex;
    std::exception_ptr failure;
    // An exception that left a thread's function would end the program, so it is caught here.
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

    // The calling thread is the missing one: 3 items on 8 cores start 2 helpers.
    const int helpers = count < minItemsForThreads ? 0 : std::min(CoreCount(), count) - 1;
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(helpers));
    for (int t = 0; t < helpers; ++t) {
        threads.emplace_back([&] {
            // An item once taken always runs, so the items before a failing
            // one have all run.
            while (!stop) {
                // Each thread may draw one index past the end, so the counter runs beyond `count`
                // and has to be tested after the draw.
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
        // Asked before an index is drawn, so a cancel leaves no drawn item undone.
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
    // The threads use this function's locals by reference, so they must end before it returns or
    // throws.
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

WorkerTeam::WorkerTeam(int size)
{
    // Started in the body, when all members exist, because Serve locks the mutex at once.
    for (int worker = 1; worker < size; ++worker) {
        m_threads.emplace_back([this, worker] { Serve(worker); });
    }
}

WorkerTeam::~WorkerTeam()
{
    {
        // Set under the lock, so a thread about to sleep cannot miss it.
        const std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) {
        thread.join();
    }
}

void WorkerTeam::Work(int worker)
{
    std::unique_lock lock(m_mutex);
    while (!m_failed && m_next < m_count) {
        const int item = m_next++;
        lock.unlock();
        try {
            (*m_work)(item, worker);
        } catch (...) {
            // The loop condition reads shared fields, so the lock is taken again before
            // `continue`.
            lock.lock();
            if (!m_failure) {
                m_failure = std::current_exception();
            }
            m_failed = true;
            continue;
        }
        lock.lock();
    }
}

void WorkerTeam::Serve(int worker)
{
    unsigned seen = 0;
    std::unique_lock lock(m_mutex);
    while (true) {
        // The round number remembers a wake-up sent while this thread was not yet waiting.
        m_wake.wait(lock, [&] { return m_closing || m_round != seen; });
        if (m_closing) {
            return;
        }
        seen = m_round;
        // Counted before the lock is released, so Run cannot see an idle team while this thread is
        // about to take items.
        ++m_busy;
        lock.unlock();
        Work(worker);
        lock.lock();
        if (--m_busy == 0) {
            m_finished.notify_all();
        }
    }
}

void WorkerTeam::Run(int count, const std::function<void(int item, int worker)>& work)
{
    if (count <= 0) {
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_work = &work;
        m_count = count;
        m_next = 0;
        m_failed = false;
        m_failure = nullptr;
        ++m_round;
    }
    if (count > 1) {
        m_wake.notify_all();
    }
    Work(0);
    std::unique_lock lock(m_mutex);
    // A thread that wakes after the items are gone finds none and leaves;
    // one still running an item is waited for.
    m_finished.wait(lock, [&] { return m_busy == 0; });
    // Cleared under the lock that ended the wait: a late thread finds a count of 0 and never
    // touches the null `m_work`.
    m_work = nullptr;
    m_count = 0;
    if (m_failure) {
        std::exception_ptr failure = std::exchange(m_failure, nullptr);
        lock.unlock();
        std::rethrow_exception(failure);
    }
}

} // namespace tabulon
