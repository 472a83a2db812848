// What the load cannot beat on this machine, measured on the same feed:
// reading the file into memory in the chunks the load reads, that read plus
// finding every record and field (the record reader, storing nothing), and
// faulting in fresh memory of the file's size on one thread, as the store
// gets it, many pages at a time (on a virtual machine mostly the host's
// first touch; the load does it on another thread while it reads).
// The write floor (dd of the same size) is taken by compare_peers.sh.
//
//   floors FEED.csv

#include "bench_support.h"
#include "csv/record_parser.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t kChunk = std::size_t{8} << 20; // as the load reads

// Reads the file chunk by chunk, keeping the bytes after the last line break
// for the next chunk, as the load does; `scan` sees each run of whole lines.
template <class Scan> std::size_t ReadChunks(const char* path, Scan&& scan)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        std::perror(path);
        std::exit(1);
    }
    std::vector<char> buffer(kChunk * 2);
    std::size_t kept = 0;
    std::size_t total = 0;
    while (true) {
        if (buffer.size() < kept + kChunk) {
            buffer.resize(kept + kChunk);
        }
        const std::size_t got = std::fread(buffer.data() + kept, 1, kChunk, file);
        total += got;
        const std::size_t size = kept + got;
        const bool atEnd = got == 0;
        const std::size_t used = scan(std::span<char>(buffer.data(), size), atEnd);
        kept = size - used;
        std::memmove(buffer.data(), buffer.data() + used, kept);
        if (atEnd) {
            break;
        }
    }
    std::fclose(file);
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: floors FEED.csv\n");
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    const std::size_t bytes =
        ReadChunks(argv[1], [](std::span<char> text, bool) { return text.size(); });
    const double read = bench::SecondsSince(start);

    std::size_t records = 0;
    std::size_t fields = 0;
    tabulon::RecordParser parser(';');
    start = std::chrono::steady_clock::now();
    ReadChunks(argv[1], [&](std::span<char> text, bool atEnd) {
        return parser.Parse(text, atEnd, [&](const tabulon::RecordFields& f) {
            ++records;
            fields += f.size();
        });
    });
    const double scan = bench::SecondsSince(start);
    std::printf("read:  %.3f s, %.0f MB/s (%zu bytes in chunks of 8 MiB)\n", read,
                static_cast<double>(bytes) / 1e6 / read, bytes);
    std::printf("scan:  %.3f s, %.0f MB/s (%zu records, %zu fields)\n", scan,
                static_cast<double>(bytes) / 1e6 / scan, records, fields);

#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    void* fresh = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (fresh != MAP_FAILED) {
        start = std::chrono::steady_clock::now();
        madvise(fresh, bytes, MADV_POPULATE_WRITE);
        const double faulted = bench::SecondsSince(start);
        munmap(fresh, bytes);
        std::printf("fresh: %.3f s, %.0f MB/s (fresh memory of the file's size)\n", faulted,
                    static_cast<double>(bytes) / 1e6 / faulted);
    }
#endif
    return 0;
}
