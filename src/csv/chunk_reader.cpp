/*
 * Gathers a source's bytes in a growing buffer for a parser that consumes them from the front.
 * Reading goes in order, in parts side by side, or through a thread that fills blocks ahead of
 * demand. A reader appends behind the bytes still unparsed and answers a view of just the new
 * ones, which holds until the buffer is next changed. The read-ahead wraps one source as another,
 * so the chunk loop uses both alike; its two threads meet in one mutex-guarded queue of blocks.
 */
#include "csv/chunk_reader.h"

#include "model/big_memory.h"
#include "model/parallel.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tabulon {

// The size stays as it was until Grow, so a caller may write fewer bytes than it reserved. Growth
// is by at least half: with 90 bytes held, a capacity of 100 and 20 more wanted, the new capacity
// is 150, not 110. Growing moves the data, so earlier pointers and views end here.
char* ReadBuffer::Reserve(std::size_t max)
{
    if (m_size + max > m_capacity) {
        const std::size_t capacity = std::max(m_size + max, m_capacity + m_capacity / 2);
        auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
        FaultIn(bigger.get(), capacity); // it is filled soon anyway
        if (m_size > 0) {
            std::memcpy(bigger.get(), m_data.get(), m_size);
        }
        m_data = std::move(bigger);
        m_capacity = capacity;
    }
    return m_data.get() + m_size;
}

// `count` may not exceed the size, or the unsigned subtraction wraps. Consuming everything moves
// nothing and keeps the capacity for reuse.
void ReadBuffer::Consume(std::size_t count) noexcept
{
    if (count > 0 && count < m_size) {
        std::memmove(m_data.get(), m_data.get() + count, m_size - count);
    }
    m_size -= count;
}

void ReadBuffer::Assign(std::string_view bytes)
{
    // Emptied first so that Reserve does not copy old bytes about to be replaced. `bytes` must not
    // point into this buffer.
    m_size = 0;
    char* to = Reserve(bytes.size());
    if (!bytes.empty()) {
        std::memcpy(to, bytes.data(), bytes.size());
    }
    m_size = bytes.size();
}

std::string_view ChunkReader::Read(std::size_t max)
{
    const std::size_t before = m_buffer.size();
    const std::size_t got = m_source.read(m_buffer, max);
    m_readSoFar += got;
    // Getting nothing means the end, so `max` must be above 0.
    m_atEnd = got == 0;
    return m_buffer.View().substr(before);
}

std::string_view ChunkReader::ReadSideBySide(std::size_t max, WorkerTeam& team,
                                             const std::function<void(std::string_view)>& check)
{
    // Parts of at least 1 MiB, one for each thread of the team at most.
    constexpr std::size_t kPart = std::size_t{1} << 20;
    const std::size_t before = m_buffer.size();
    char* to = m_buffer.Reserve(max);
    // For 10 MiB and a team of 4 this gives 4 parts of 2.5 MiB; below 2 MiB it is a single part.
    // The part length is rounded up so that the parts cover all of `max`.
    const std::size_t parts =
        std::clamp<std::size_t>(max / kPart, 1, static_cast<std::size_t>(team.Size()));
    const std::size_t part = (max + parts - 1) / parts;
    std::vector<std::size_t> got(parts, 0);
    team.Run(static_cast<int>(parts), [&](int k, int) {
        const std::size_t from = static_cast<std::size_t>(k) * part;
        const std::size_t length = std::min(part, max - from);
        // Each part has its own range of the buffer and its own slot in `got`, so the threads need
        // no lock. The buffer must not be reserved again until Run is done.
        got[static_cast<std::size_t>(k)] = m_source.readAt(m_readSoFar + from, to + from, length);
        check({to + from, got[static_cast<std::size_t>(k)]});
    });
    // The bytes up to the first part that came short (the end of the file).
    std::size_t total = 0;
    for (std::size_t k = 0; k < parts; ++k) {
        total += got[k];
        // Bytes behind a short part would leave a gap, so they are not counted: of three 1 MiB
        // parts with the second half full, 1.5 MiB remain.
        if (got[k] < std::min(part, max - k * part)) {
            break;
        }
    }
    m_buffer.Grow(total);
    m_readSoFar += total;
    m_atEnd = total == 0;
    return m_buffer.View().substr(before);
}

void ChunkReader::ReadAtLeast(std::size_t count)
{
    while (!m_atEnd && m_buffer.size() < count) {
        Read(m_chunk);
    }
}

void ChunkReader::ReadAll()
{
    while (!m_atEnd) {
        Read(m_chunk);
    }
}

std::string_view ChunkReader::ReadNext()
{
    // With a chunk of 1 MiB and 6 MiB left over it reads 3 MiB, so the buffer grows by half each
    // time and the repeated parsing stays in proportion to the record's length.
    return Read(std::max(m_chunk, m_buffer.size() / 2));
}

struct ReadAhead::Shared {
    // `blocks` is computed from `block`, which must stay declared before it. 10 bytes ahead in
    // blocks of 4 make 2 blocks; at least one is always allowed.
    Shared(const ByteSource& source, std::size_t blockBytes, std::size_t aheadBytes)
        : inner(source), block(std::max<std::size_t>(blockBytes, 1)),
          blocks(std::max<std::size_t>(aheadBytes / block, 1))
    {
    }

    struct Block {
        ReadBuffer bytes;
        qint64 position = 0; // inner's, once the block was read
    };

    // On the reading thread: reads block after block (waiting while
    // `blocks` of them are ready) up to the end, a failure or Stop.
    void Run()
    {
        try {
            while (true) {
                Block next;
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [this] { return stop || ready.size() < blocks; });
                    if (stop) {
                        return;
                    }
                    if (!spare.empty()) {
                        next.bytes = std::move(spare.back());
                        spare.pop_back();
                    }
                }
                // Empties a reused buffer but keeps its storage. From here the lock is free, so
                // Read can hand out blocks while inner is being read.
                next.bytes.Consume(next.bytes.size());
                bool end = false;
                while (next.bytes.size() < block) {
                    if (inner.read(next.bytes, block - next.bytes.size()) == 0) {
                        end = true;
                        break;
                    }
                }
                made += next.bytes.size();
                next.position = inner.position ? inner.position() : static_cast<qint64>(made);
                std::lock_guard lock(mutex);
                // An empty last block is dropped, since Read would answer 0 for it, which means
                // the end.
                if (next.bytes.size() > 0) {
                    ready.push_back(std::move(next));
                }
                atEnd = end;
                changed.notify_all();
                if (end) {
                    return;
                }
            }
        } catch (...) {
            // An exception leaving the thread would end the program; it is kept for Read to raise
            // on the consumer's thread.
            std::lock_guard lock(mutex);
            failure = std::current_exception();
            atEnd = true;
            changed.notify_all();
        }
    }

    // On the thread that reads Source().
    std::size_t Read(ReadBuffer& buffer, std::size_t max)
    {
        Block* front = nullptr;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return !ready.empty() || atEnd; });
            if (ready.empty()) {
                if (failure) {
                    std::rethrow_exception(failure);
                }
                return 0;
            }
            // The reading thread only adds behind it: the block stays where
            // it is while it is copied.
            front = &ready.front();
        }
        const std::string_view bytes = front->bytes.View().substr(taken);
        // Gives from one block at most: with 2 bytes left in it and 5 asked for, it answers 2, and
        // the next call starts the next block.
        const std::size_t n = std::min(max, bytes.size());
        std::memcpy(buffer.Reserve(n), bytes.data(), n);
        buffer.Grow(n);
        taken += n;
        if (taken == front->bytes.size()) {
            std::lock_guard lock(mutex);
            // The position moves on only when a block is used up, so it never runs ahead of what
            // was given.
            position = front->position;
            spare.push_back(std::move(front->bytes));
            ready.pop_front();
            taken = 0;
            changed.notify_all();
        }
        return n;
    }

    void Start()
    {
        thread = std::thread([this] { Run(); });
    }

    // The flag is looked at between blocks, so this waits for a block being read to be finished.
    // Calling it again does no harm.
    void Stop()
    {
        {
            std::lock_guard lock(mutex);
            stop = true;
            changed.notify_all();
        }
        if (thread.joinable()) {
            thread.join();
        }
    }

    void Rewind()
    {
        // The thread must be gone first: inner and the fields below are then touched without the
        // lock.
        Stop();
        inner.rewind();
        for (Block& waiting : ready) {
            spare.push_back(std::move(waiting.bytes));
        }
        ready.clear();
        taken = 0;
        made = 0;
        position = 0;
        stop = false;
        atEnd = false;
        failure = nullptr;
        Start();
    }

    const ByteSource& inner;
    const std::size_t block;
    const std::size_t blocks; // how many may wait
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Block> ready;       // read, in order
    std::vector<ReadBuffer> spare; // given, for reuse
    bool stop = false;
    bool atEnd = false;         // nothing comes after `ready`
    std::exception_ptr failure; // raised once `ready` is given
    std::size_t taken = 0;      // of ready.front(), by Read
    std::uint64_t made = 0;     // bytes read from inner (reading thread)
    qint64 position = 0;        // inner's, as far as Read has given
    std::thread thread;
};

ReadAhead::ReadAhead(const ByteSource& inner, std::size_t block, std::size_t ahead)
    : m_shared(std::make_unique<Shared>(inner, block, ahead))
{
    // The functions hold the address of the shared state, not of this object. `readAt` stays
    // empty, so the source is read in order only.
    Shared* shared = m_shared.get();
    m_source.read = [shared](ReadBuffer& buffer, std::size_t max) {
        return shared->Read(buffer, max);
    };
    m_source.rewind = [shared] { shared->Rewind(); };
    if (inner.position) {
        m_source.position = [shared] { return shared->position; };
    }
    m_source.totalBytes = inner.totalBytes;
    m_source.name = inner.name;
    shared->Start();
}

ReadAhead::~ReadAhead()
{
    // Joined before the members go, as the thread still uses the shared state and inner.
    m_shared->Stop();
}

} // namespace tabulon
