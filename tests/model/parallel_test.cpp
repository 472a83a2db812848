/*
 * Runs ParallelFor with different item counts and checks that each item runs once, that progress
 * arrives on the calling thread and that the result tells completion from a cancel. An exception
 * thrown by an item comes out of the call itself.
 */
#include "model/error.h"
#include "model/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

TEST(ParallelFor, RunsEveryItemOnceAndReportsFromTheCallingThread)
{
    for (const int count : {0, 1, 2, 7, 1000}) {
        // Items may run on several threads at once, hence an atomic counter for each item.
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
        const std::thread::id caller = std::this_thread::get_id();
        // Starting at -1 makes the empty run count too: lastDone reaches 0 only if progress is
        // reported even without items.
        qint64 lastDone = -1;
        const bool complete = ParallelFor(
            count, [&](int i) { ++runs[static_cast<std::size_t>(i)]; },
            [&](qint64 done, qint64 total) {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                EXPECT_EQ(total, count);
                EXPECT_GE(done, lastDone);
                EXPECT_LE(done, total);
                lastDone = done;
                return true;
            });
        EXPECT_TRUE(complete);
        EXPECT_EQ(lastDone, count); // told of the end
        for (const std::atomic<int>& n : runs) {
            ASSERT_EQ(n.load(), 1) << count;
        }
    }
}

TEST(ParallelFor, AFailureIsThrownHereAndACancelCounts)
{
    std::atomic<int> runs{0};
    EXPECT_THROW(ParallelFor(200,
                             [&](int i) {
                                 ++runs;
                                 if (i == 50) {
                                     throw ListIndexError(i);
                                 }
                             }),
                 Error);
    // Items 0 to 50 make 51 runs; how many later items also ran depends on the threads, so no
    // upper bound is checked.
    EXPECT_GE(runs.load(), 51);

    // Cancelled before the first item of the calling thread, and at the very
    // end when every item already ran: both give false.
    EXPECT_FALSE(ParallelFor(
        200, [](int) {}, [](qint64, qint64) { return false; }));
    EXPECT_FALSE(ParallelFor(
        3, [](int) {}, [](qint64 done, qint64 total) { return done < total; }));
}
