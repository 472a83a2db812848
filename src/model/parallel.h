#pragma once

#include "model/progress.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tabulon {

// The cores ParallelFor spreads its work over (at least 1): those this
// process may run on.
[[nodiscard]] int CoreCount() noexcept;

// Runs `work(i)` for every i in 0..count-1, spread over the machine's cores,
// each index once; the calling thread works too and alone asks `progress`
// (done of count) between its items and once more at the end. When that
// answers false, no further item starts and false comes back. A failure of
// an item stops the rest and is thrown again here. Small jobs (`count` below
// `minItemsForThreads`) run on the calling thread alone.
bool ParallelFor(int count, const std::function<void(int)>& work, const Progress& progress = {},
                 int minItemsForThreads = 2);

// Threads that stay for a job of many rounds (a load, batch by batch), so
// that a round does not start threads of its own. Run hands out items to the
// team and the calling thread alike and returns when all of them ran.
class WorkerTeam {
public:
    // `size` threads in all, the caller among them (1: the caller alone).
    explicit WorkerTeam(int size);
    WorkerTeam(const WorkerTeam&) = delete;
    WorkerTeam& operator=(const WorkerTeam&) = delete;
    ~WorkerTeam();

    [[nodiscard]] int Size() const noexcept { return static_cast<int>(m_threads.size()) + 1; }

    // Runs `work(item, worker)` for every item in 0..count-1, each once;
    // `worker` (0 for the caller, up to Size() - 1) tells which thread runs
    // it, for what each thread keeps of its own. A failure stops the items
    // not yet taken and is thrown again here once the others have ended.
    void Run(int count, const std::function<void(int item, int worker)>& work);

private:
    void Serve(int worker);
    // Takes items of the current round until none is left.
    void Work(int worker);

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    const std::function<void(int, int)>* m_work = nullptr;
    int m_count = 0;
    int m_next = 0;
    int m_busy = 0;       // team threads inside the current round
    unsigned m_round = 0; // counts the rounds, so a thread joins each once
    bool m_failed = false;
    bool m_closing = false;
    std::exception_ptr m_failure;
};

} // namespace tabulon
