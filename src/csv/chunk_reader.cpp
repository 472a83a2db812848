#include "csv/chunk_reader.h"

#include "model/big_memory.h"
#include "model/parallel.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tabulon {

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

void ReadBuffer::Consume(std::size_t count) noexcept
{
    if (count > 0 && count < m_size) {
        std::memmove(m_data.get(), m_data.get() + count, m_size - count);
    }
    m_size -= count;
}

void ReadBuffer::Assign(std::string_view bytes)
{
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
    const std::size_t parts =
        std::clamp<std::size_t>(max / kPart, 1, static_cast<std::size_t>(team.Size()));
    const std::size_t part = (max + parts - 1) / parts;
    std::vector<std::size_t> got(parts, 0);
    team.Run(static_cast<int>(parts), [&](int k, int) {
        const std::size_t from = static_cast<std::size_t>(k) * part;
        const std::size_t length = std::min(part, max - from);
        got[static_cast<std::size_t>(k)] = m_source.readAt(m_readSoFar + from, to + from, length);
        check({to + from, got[static_cast<std::size_t>(k)]});
    });
    // The bytes up to the first part that came short (the end of the file).
    std::size_t total = 0;
    for (std::size_t k = 0; k < parts; ++k) {
        total += got[k];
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
    return Read(std::max(m_chunk, m_buffer.size() / 2));
}

} // namespace tabulon
