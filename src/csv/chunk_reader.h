#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

namespace tabulon {

class WorkerTeam;

// The bytes read from the file and not parsed yet. Filled without being
// cleared first, and the rest of a chunk moves to the front for the next one.
class ReadBuffer {
public:
    [[nodiscard]] std::span<char> Bytes() noexcept { return {m_data.get(), m_size}; }
    [[nodiscard]] std::string_view View() const noexcept { return {m_data.get(), m_size}; }
    [[nodiscard]] std::size_t size() const noexcept { return m_size; }

    // Room for `max` more bytes at the end.
    char* Reserve(std::size_t max);
    void Grow(std::size_t added) noexcept { m_size += added; }
    void Consume(std::size_t count) noexcept;
    void Assign(std::string_view bytes);

private:
    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// Where the bytes come from: `read` appends up to `max` bytes to the buffer
// and answers how many, 0 at the end; `rewind` starts over at the first byte.
struct ByteSource {
    std::function<std::size_t(ReadBuffer& buffer, std::size_t max)> read;
    std::function<void()> rewind;
    // How far the reading has come, in the unit of totalBytes (a packed
    // file's bytes); empty: the bytes read.
    std::function<qint64()> position;
    // For a source that can be read anywhere (a plain file): reads up to
    // `max` bytes from byte `offset` on to `to`, answering how many (fewer
    // only at the end). Called on several threads at once; empty: the
    // source is read in order only.
    std::function<std::size_t(std::uint64_t offset, char* to, std::size_t max)> readAt;
    qint64 totalBytes = 0;
    QString name;
    // The bytes are made as they are read (unpacked): a load on several
    // cores reads them ahead on a thread of their own (ReadAhead).
    bool unpacks = false;
};

// Reads `inner` on a thread of its own, up to `ahead` bytes before what
// Source() has given, in blocks of `block` bytes: the unpacking of a packed
// feed goes on while the cores read the records of what came before.
// Source() gives the same bytes and raises inner's failures at the place the
// reading in order would meet them; it is read on one thread. `inner` must
// outlive this ReadAhead, this ReadAhead whatever reads Source(); `inner` is
// not read once this ReadAhead is gone.
class ReadAhead {
public:
    ReadAhead(const ByteSource& inner, std::size_t block, std::size_t ahead);
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    ~ReadAhead();

    [[nodiscard]] const ByteSource& Source() const noexcept { return m_source; }

private:
    struct Shared;
    std::unique_ptr<Shared> m_shared;
    ByteSource m_source;
};

// The bytes of the source as the load's chunk loop sees them.
class ChunkReader {
public:
    ChunkReader(const ByteSource& source, std::size_t chunk) : m_source(source), m_chunk(chunk) {}

    [[nodiscard]] ReadBuffer& Buffer() noexcept { return m_buffer; }
    [[nodiscard]] bool AtEnd() const noexcept { return m_atEnd; }
    [[nodiscard]] std::size_t ReadSoFar() const noexcept { return m_readSoFar; }
    // How far the reading has come, for the progress.
    [[nodiscard]] qint64 Position() const
    {
        return m_source.position ? m_source.position() : static_cast<qint64>(m_readSoFar);
    }

    // Reads up to `max` more bytes; answers them.
    std::string_view Read(std::size_t max);
    // The same in parts side by side on `team`, from a source that can be
    // read anywhere (ByteSource::readAt); `check` sees each part as it comes.
    std::string_view ReadSideBySide(std::size_t max, WorkerTeam& team,
                                    const std::function<void(std::string_view part)>& check);
    [[nodiscard]] bool ReadsAnywhere() const noexcept { return bool(m_source.readAt); }
    // Reads until the buffer holds `count` bytes or the source ends.
    void ReadAtLeast(std::size_t count);
    void ReadAll();
    // The next read: a record longer than a chunk makes it half as long as
    // what is left over, so that it is not parsed again and again.
    std::string_view ReadNext();

private:
    const ByteSource& m_source;
    std::size_t m_chunk;
    ReadBuffer m_buffer;
    std::size_t m_readSoFar = 0;
    bool m_atEnd = false;
};

} // namespace tabulon
