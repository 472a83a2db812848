// Fills a Grid of 2,000,000 rows x 25 columns with realistic product texts
// and reports the time and the memory per cell against the bytes of text.
//
//   grid_fill FEED.tsv [ROWS] [COLS]
//
// FEED is a tab-separated feed from gen_feed.py (--sep tab). Its records are
// read once into memory and then written into the grid row after row, over
// and over, until ROWS rows are filled: the grid holds every byte itself, so
// its memory is what a load of that many distinct rows would cost.

#include "bench_support.h"
#include "model/grid.h"

#include <QString>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A minimal reader for the bench input only: tab-separated, fields quoted
// with doubled quotes inside, no line breaks inside fields.
std::vector<std::vector<std::string>> ReadRecords(const char* path, std::size_t cols)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::vector<std::string>> records;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::vector<std::string> fields;
        std::string field;
        bool quoted = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char ch = line[i];
            if (quoted) {
                if (ch == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                    field.push_back('"');
                    ++i;
                } else if (ch == '"') {
                    quoted = false;
                } else {
                    field.push_back(ch);
                }
            } else if (ch == '"' && field.empty()) {
                quoted = true;
            } else if (ch == '\t') {
                fields.push_back(std::move(field));
                field.clear();
            } else {
                field.push_back(ch);
            }
        }
        fields.push_back(std::move(field));
        fields.resize(cols);
        records.push_back(std::move(fields));
    }
    return records;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: grid_fill FEED.tsv [ROWS] [COLS]\n";
        return 2;
    }
    const int rows = argc > 2 ? std::stoi(argv[2]) : 2'000'000;
    const int cols = argc > 3 ? std::stoi(argv[3]) : 25;
    const auto records = ReadRecords(argv[1], static_cast<std::size_t>(cols));
    if (records.size() < 2) {
        std::cerr << "feed has no records\n";
        return 1;
    }

    const long rssBefore = bench::StatusKiB("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    tabulon::Grid grid(cols, rows);
    std::size_t textBytes = 0;
    for (int r = 0; r < rows; ++r) {
        // row 0 is the header; data rows cycle over the feed's records
        const auto& record =
            records[r == 0 ? 0 : 1 + (static_cast<std::size_t>(r) - 1) % (records.size() - 1)];
        for (int c = 0; c < cols; ++c) {
            const std::string& text = record[static_cast<std::size_t>(c)];
            grid.SetCellUtf8(c, r, text);
            textBytes += text.size();
        }
    }
    grid.Squeeze();
    const auto filled = std::chrono::steady_clock::now();

    std::size_t readBytes = 0;
    for (int c = 0; c < cols; ++c) {
        for (int r = 0; r < rows; ++r) {
            readBytes += grid.CellUtf8(c, r).size();
        }
    }
    const auto read = std::chrono::steady_clock::now();
    qsizetype units = 0;
    for (int r = 1; r < rows; r += 97) { // a sample of QString reads, as the view makes them
        for (int c = 0; c < cols; ++c) {
            units += grid.Cells(c, r).size();
        }
    }
    const auto sampled = std::chrono::steady_clock::now();
    const long rssAfter = bench::StatusKiB("VmRSS:");

    const double fillSeconds = std::chrono::duration<double>(filled - start).count();
    const double readSeconds = std::chrono::duration<double>(read - filled).count();
    const double sampleSeconds = std::chrono::duration<double>(sampled - read).count();
    const double cells = static_cast<double>(rows) * cols;
    const double storeBytes = static_cast<double>(grid.MemoryBytes());
    const double rssBytes = static_cast<double>(rssAfter - rssBefore) * 1024.0;

    std::printf("grid %d rows x %d columns = %.0f cells, %zu distinct records\n", rows, cols, cells,
                records.size() - 1);
    std::printf("text:        %.1f MiB UTF-8, %.2f bytes a cell\n", textBytes / 1048576.0,
                textBytes / cells);
    std::printf("fill:        %.3f s (%.1f ns a cell, %.0f MB/s of text)\n", fillSeconds,
                fillSeconds * 1e9 / cells, textBytes / 1e6 / fillSeconds);
    std::printf("read pass:   %.3f s (%.1f ns a cell, UTF-8 views)\n", readSeconds,
                readSeconds * 1e9 / cells);
    std::printf("QString reads: %.1f ns a cell (every 97th row)\n",
                sampleSeconds * 1e9 / (cells / 97));
    std::printf("store:       %.1f MiB, %.2f bytes a cell, %.3f x the text\n",
                storeBytes / 1048576.0, storeBytes / cells,
                storeBytes / static_cast<double>(textBytes));
    std::printf("process RSS: +%.1f MiB, %.3f x the text\n", rssBytes / 1048576.0,
                rssBytes / static_cast<double>(textBytes));
    return readBytes == textBytes && units > 0 ? 0 : 1;
}
