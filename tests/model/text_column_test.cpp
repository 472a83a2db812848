#include "model/text_column.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <string>

using tabulon::TextColumn;

namespace {

constexpr int kBlock = TextColumn::kBlockRows;

void ExpectSame(const TextColumn& column, const std::map<int, std::string>& model, int rows)
{
    for (int r = 0; r < rows; ++r) {
        const auto it = model.find(r);
        const std::string expected = it == model.end() ? std::string() : it->second;
        ASSERT_EQ(column.Get(r), expected) << "row " << r;
    }
    // A walk through the column gives the same cells, every row once, in order.
    int next = 0;
    column.ForEach(rows, [&](int r, std::string_view text) {
        EXPECT_EQ(r, next++);
        EXPECT_EQ(text, column.Get(r)) << "row " << r;
        return true;
    });
    EXPECT_EQ(next, rows);
}

} // namespace

// Random writes in and out of order, across block borders, checked against a
// plain map: the block bookkeeping (padding, shifting, dropping trailing
// empties, truncation) must never mix up two cells.
TEST(TextColumn, RandomWritesMatchAPlainMap)
{
    std::mt19937 rng(7);
    const int rows = 3 * kBlock + 17;
    TextColumn column;
    std::map<int, std::string> model;
    const std::string samples[] = {"", "a", "Tür", "a much longer text, with commas; and more",
                                   "€"};

    for (int step = 0; step < 20000; ++step) {
        const int pick = static_cast<int>(rng() % 10);
        int row = static_cast<int>(rng() % rows);
        if (pick < 3) {
            row = (row / kBlock) * kBlock + kBlock - 1 - static_cast<int>(rng() % 3); // block ends
        }
        if (row >= rows) {
            row = rows - 1;
        }
        const std::string& text = samples[rng() % std::size(samples)];
        column.Set(row, text);
        if (text.empty()) {
            model.erase(row);
        } else {
            model[row] = text;
        }
        if (step % 5000 == 4999) {
            const int keep = static_cast<int>(rng() % rows);
            column.Truncate(keep);
            model.erase(model.lower_bound(keep), model.end());
            ExpectSame(column, model, rows);
        }
    }
    ExpectSame(column, model, rows);
    column.Squeeze();
    ExpectSame(column, model, rows);
    int visited = 0;
    column.ForEach(rows, [&visited](int r, std::string_view) {
        ++visited;
        return r < 10;
    });
    EXPECT_EQ(visited, 11); // stops where it is told to
}

TEST(TextColumn, InOrderFillCostsTheTextAndFourBytesACell)
{
    TextColumn column;
    const std::string text(28, 'x');
    const int rows = 10 * kBlock;
    for (int r = 0; r < rows; ++r) {
        column.Set(r, text);
    }
    column.Squeeze();
    const double perCell = static_cast<double>(column.MemoryBytes()) / rows;
    EXPECT_LT(perCell, 28 + 4 + 1);
    EXPECT_EQ(column.Get(rows - 1), text);
    EXPECT_TRUE(column.Get(rows).empty());
}

// Big columns live in big memory that another thread faults in ahead of use
// and whose unused tail a Squeeze gives back: cells written before and after
// a Squeeze, over many slabs, read back exactly, and memory freed while it
// is still being faulted in is no trouble.
TEST(TextColumn, BigColumnsSurviveSqueezesAndEarlyRelease)
{
    TextColumn column;
    std::map<int, std::string> model;
    int row = 0;
    const auto fill = [&](int rows) {
        for (int end = row + rows; row < end; ++row) {
            std::string text = std::to_string(row) +
                               std::string(static_cast<std::size_t>(60 + row % 90), 'a' + row % 26);
            column.Set(row, text);
            model[row] = std::move(text);
        }
    };
    fill(150'000); // some 17 MB: several big slabs
    column.Squeeze();
    fill(40'000); // appends into the given-back tail and beyond
    column.Squeeze();
    ExpectSame(column, model, row + 10);

    for (int i = 0; i < 50; ++i) {
        tabulon::BigMemory memory(std::size_t{16} << 20);
        memory.data()[0] = 'x';
        memory.data()[memory.size() - 1] = 'y';
        EXPECT_EQ(memory.data()[memory.size() - 1], 'y');
        memory.GiveBackPast(1);
        EXPECT_EQ(memory.data()[0], 'x');
    } // each freed at once, mostly while its pages are still being faulted in
}

#if defined(__linux__)
// The process's address space in KiB (VmSize of /proc/self/status).
static long AddressSpaceKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmSize:")) {
            return std::stol(line.substr(7));
        }
    }
    return -1;
}

// Big memory of any size leaves nothing mapped once it is gone (a load takes
// one for each batch, and the window loads feed after feed).
TEST(BigMemory, NothingStaysMappedOnceItIsGone)
{
    const long before = AddressSpaceKiB();
    ASSERT_GT(before, 0);
    for (std::size_t bytes : {std::size_t{2} << 20, (std::size_t{3} << 20) + 123,
                              (std::size_t{5} << 20) + 4096, (std::size_t{7} << 20) - 1}) {
        for (int i = 0; i < 100; ++i) {
            tabulon::BigMemory memory(bytes);
            memory.data()[bytes - 1] = 'z';
        }
    }
    // The prefaulter's thread and its stack may have come: some MiB.
    EXPECT_LT(AddressSpaceKiB() - before, 32 * 1024);
}
#endif
