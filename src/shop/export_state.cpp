/*
 * Streams an export's state into a checksummed byte format, reads such bytes back, and compares a
 * later export's rows with them. ExportState::Read checks the bytes and keeps them with one offset
 * per row, so the accessors decode a row's fields on demand. KeyIndex enters the keys of such a
 * state; Enter then classifies each row of the current export and marks the old row it matches.
 * Gone and StillRemoved answer from those marks, so they come after the last Enter. The index
 * keeps a pointer to the state, which has to outlive it.
 */
#include "shop/export_state.h"

#include "model/error.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

// A state file, all numbers little-endian:
//   "Tabulonconverter Exportstand\n", a version byte (3), the importer byte
//   (0 plugin, 1 WooCommerce), the table byte (0 all data, 1 the filtered
//   data), the kind byte (0 a whole export, 1 only the changes), the time
//   written (seconds since 1970, UTC, 8 bytes), the key header and the
//   compared columns (each a 4-byte length and the bytes), then per row the
//   key's length (4 bytes, never 0), the key, the row's hash (8 bytes) and
//   its mark (bit 0: a removed key, bit 1: a variation of a variable product
//   for WooCommerce, bits 2 to 7 its ASCII print, see AsciiPrint); a length 0
//   ends the rows; then the count of rows (8 bytes) and the hash of every
//   byte before (8 bytes).
// Version 2 had no ASCII prints; version 1 no kind byte and no marks, and
// the header line as written in place of the columns.
namespace {

constexpr std::string_view kMagic = "Tabulonconverter Exportstand\n";
constexpr unsigned char kVersion = 3;
constexpr unsigned char kPrintlessVersion = 2; // marks without ASCII prints
constexpr unsigned char kFirstVersion = 1;
constexpr unsigned char kRemovedMark = 1;
constexpr unsigned char kVariationMark = 2;
constexpr int kPrintShift = 2;

Error NotAState()
{
    return Error(u"ist kein Exportstand dieses Programms"_s);
}

Error Damaged()
{
    return Error(u"ist beschädigt"_s);
}

// Writes the low byte first whatever the processor's own order, and as many bytes as the
// argument's type has, so callers choose the width by a cast. A std::uint32_t of 258 becomes the
// bytes 2, 1, 0, 0.
template <class Number> void AppendNumber(std::string& out, Number value)
{
    for (std::size_t i = 0; i < sizeof(Number); ++i) {
        out += static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
    }
}

// Reads the parts of a state file in order; throws Damaged past its end.
class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}

    [[nodiscard]] std::size_t At() const noexcept { return m_at; }
    [[nodiscard]] std::size_t Left() const noexcept { return m_bytes.size() - m_at; }

    std::string_view Take(std::size_t count)
    {
        // Comparing with what is left, rather than adding count to m_at, cannot overflow.
        if (count > Left()) {
            throw Damaged();
        }
        const std::string_view part = m_bytes.substr(m_at, count);
        m_at += count;
        return part;
    }

    template <class Number> Number TakeNumber()
    {
        const std::string_view part = Take(sizeof(Number));
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < sizeof(Number); ++i) {
            value |= std::uint64_t{static_cast<unsigned char>(part[i])} << (8 * i);
        }
        return static_cast<Number>(value);
    }

    std::string_view TakeText() { return Take(TakeNumber<std::uint32_t>()); }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

} // namespace

std::uint64_t RowHash(std::string_view line) noexcept
{
    return XXH3_64bits(line.data(), line.size());
}

// The view points into m_bytes and is good only as long as this state keeps them. The row has to
// be below Size(), as m_rows is indexed unchecked.
std::string_view ExportState::Key(std::size_t row) const
{
    Reader reader(std::string_view(m_bytes).substr(m_rows[row]));
    return reader.TakeText();
}

std::uint64_t ExportState::Hash(std::size_t row) const
{
    Reader reader(std::string_view(m_bytes).substr(m_rows[row]));
    (void)reader.TakeText();
    return reader.TakeNumber<std::uint64_t>();
}

unsigned char ExportState::Mark(std::size_t row) const
{
    if (m_version == kFirstVersion) {
        return 0; // no marks
    }
    Reader reader(std::string_view(m_bytes).substr(m_rows[row]));
    (void)reader.TakeText();
    (void)reader.TakeNumber<std::uint64_t>();
    return reader.TakeNumber<unsigned char>();
}

bool ExportState::Removed(std::size_t row) const
{
    return (Mark(row) & kRemovedMark) != 0;
}

bool ExportState::Variation(std::size_t row) const
{
    return (Mark(row) & kVariationMark) != 0;
}

unsigned ExportState::AsciiPrint(std::size_t row) const
{
    return static_cast<unsigned>(Mark(row)) >> kPrintShift;
}

unsigned AsciiPrint(std::uint64_t asciiHash) noexcept
{
    // Keeps the top six bits, a value from 0 to 63 that fits above the two flag bits of the mark;
    // a hash whose top byte is 0xFC gives 63.
    return static_cast<unsigned>(asciiHash >> (64 - 6));
}

ExportState ExportState::Read(std::string bytes)
{
    if (!bytes.starts_with(kMagic)) {
        throw NotAState();
    }
    // Rows are found by 32-bit places; no real state comes near 4 GB.
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw Damaged();
    }
    ExportState state;
    state.m_bytes = std::move(bytes);
    Reader reader(state.m_bytes);
    (void)reader.Take(kMagic.size());
    const auto version = reader.TakeNumber<unsigned char>();
    if (version != kVersion && version != kPrintlessVersion && version != kFirstVersion) {
        throw Error(u"stammt von einer anderen Version des Programms"_s);
    }
    state.m_version = version;
    state.comparable = version != kFirstVersion;
    state.asciiPrints = version == kVersion;
    const auto importer = reader.TakeNumber<unsigned char>();
    if (importer > 1) {
        throw Damaged();
    }
    state.importer = importer == 1 ? Importer::WooCommerce : Importer::Plugin;
    const auto filtered = reader.TakeNumber<unsigned char>();
    if (filtered > 1) {
        throw Damaged();
    }
    state.filtered = filtered == 1;
    if (version != kFirstVersion) {
        const auto kind = reader.TakeNumber<unsigned char>();
        if (kind > 1) {
            throw Damaged();
        }
        state.changes = kind == 1;
    }
    const auto written = reader.TakeNumber<qint64>();
    state.written = QDateTime::fromSecsSinceEpoch(written, Qt::UTC);
    if (!state.written.isValid() || state.written.toSecsSinceEpoch() != written) {
        throw Damaged();
    }
    state.keyHeader = reader.TakeText();
    state.columns = reader.TakeText();
    while (true) {
        // Notes where the row's length field starts, before anything is taken. The size check
        // above makes the cast lossless, and the offset is stored only once the whole row has
        // passed its checks.
        const auto row = static_cast<std::uint32_t>(reader.At());
        const auto length = reader.TakeNumber<std::uint32_t>();
        if (length == 0) {
            break;
        }
        (void)reader.Take(length);
        const auto hash = reader.TakeNumber<std::uint64_t>();
        bool removed = false;
        if (version != kFirstVersion) {
            const auto mark = reader.TakeNumber<unsigned char>();
            // A removed key has no hash, and no print.
            removed = (mark & kRemovedMark) != 0;
            // A mark of 6 in version 3 is a variation with print 1. In version 2 the bit worth 4
            // has no meaning, so the same byte counts as damage.
            const int known = version == kVersion ? 0xFF : (kRemovedMark | kVariationMark);
            if ((mark & ~known) != 0 || (removed && (hash != 0 || (mark >> kPrintShift) != 0))) {
                throw Damaged();
            }
        }
        state.m_products += removed ? 0 : 1;
        state.m_rows.push_back(row);
    }
    const auto count = reader.TakeNumber<std::uint64_t>();
    // Taken before the checksum is read, so the hash covers everything up to the count but not its
    // own eight bytes.
    const std::size_t summed = reader.At();
    const auto checksum = reader.TakeNumber<std::uint64_t>();
    if (count != state.m_rows.size() || reader.Left() != 0 ||
        checksum != XXH3_64bits(state.m_bytes.data(), summed)) {
        throw Damaged();
    }
    return state;
}

struct ExportStateWriter::Checksum {
    XXH3_state_t state{};
};

// Sends the header to the sink at once, so whatever the sink writes to has to be ready before the
// writer is made. The digest is reset first because Put already feeds it.
ExportStateWriter::ExportStateWriter(Importer importer, bool filtered, bool changes,
                                     const QDateTime& written, std::string_view keyHeader,
                                     std::string_view columns, Sink sink)
    : m_sink(std::move(sink)), m_checksum(std::make_unique<Checksum>())
{
    XXH3_64bits_reset(&m_checksum->state);
    std::string start(kMagic);
    AppendNumber(start, kVersion);
    AppendNumber(start, static_cast<unsigned char>(importer == Importer::WooCommerce ? 1 : 0));
    AppendNumber(start, static_cast<unsigned char>(filtered ? 1 : 0));
    AppendNumber(start, static_cast<unsigned char>(changes ? 1 : 0));
    AppendNumber(start, written.toSecsSinceEpoch());
    AppendNumber(start, static_cast<std::uint32_t>(keyHeader.size()));
    start += keyHeader;
    AppendNumber(start, static_cast<std::uint32_t>(columns.size()));
    start += columns;
    Put(start);
}

ExportStateWriter::~ExportStateWriter() = default;

// Hashes the same bytes it passes on, so the digest follows what the sink got. The checksum itself
// must not come through here, which is why Finish hands it to the sink directly.
void ExportStateWriter::Put(std::string_view bytes)
{
    XXH3_64bits_update(&m_checksum->state, bytes.data(), bytes.size());
    m_sink(bytes);
}

void ExportStateWriter::PutRows()
{
    Put(m_rows);
    m_rows.clear();
}

// The key must not be empty, because Read takes a length of 0 as the end of the rows. A removed
// key gets hash and print 0 whatever is passed in, since Read rejects anything else.
void ExportStateWriter::Add(std::string_view key, std::uint64_t hash, bool removed, bool variation,
                            unsigned print)
{
    AppendNumber(m_rows, static_cast<std::uint32_t>(key.size()));
    m_rows += key;
    AppendNumber(m_rows, removed ? 0 : hash);
    // A variation with print 5 gets 5 << 2 | 2 = 22, a removed variation 2 | 1 = 3. The mask 0x3F
    // keeps a larger print within its six bits.
    AppendNumber(m_rows, static_cast<unsigned char>((removed ? kRemovedMark : 0) |
                                                    (variation ? kVariationMark : 0) |
                                                    (removed ? 0 : (print & 0x3F) << kPrintShift)));
    ++m_count;
    // The checksum and the sink take the rows some KiB at a time: a call
    // for each of a million rows costs more than its bytes.
    if (m_rows.size() >= 16 * 1024) {
        PutRows();
    }
}

// Has to be called once, after the last Add. The destructor writes nothing, so without this call
// the rows still gathered and the end would be missing, and Read would throw.
void ExportStateWriter::Finish()
{
    PutRows();
    std::string end;
    AppendNumber(end, std::uint32_t{0});
    AppendNumber(end, m_count);
    Put(end);
    std::string checksum;
    AppendNumber(checksum, static_cast<std::uint64_t>(XXH3_64bits_digest(&m_checksum->state)));
    m_sink(checksum);
}

// Without a previous state m_previousRows is 0, and the comparisons with it keep m_previous from
// being used.
KeyIndex::KeyIndex(const ExportState* previous, int added, KeyOf keyOf)
    : m_previous(previous), m_keyOf(std::move(keyOf)),
      m_previousRows(previous != nullptr ? static_cast<std::uint32_t>(previous->Size()) : 0)
{
    // At most two thirds full: linear probing stays short.
    const std::size_t keys = m_previousRows + static_cast<std::size_t>(std::max(added, 0));
    std::size_t size = 16;
    // The size stays a power of two, which the masks in Find and the prefetches need. 1000 keys
    // ask for 1500 slots and get 2048.
    while (size < keys + keys / 2) {
        size *= 2;
    }
    m_slots.assign(size, 0);
    m_taken.assign(m_previousRows, false);
    for (std::uint32_t row = 0; row < m_previousRows; ++row) {
        const std::string_view key = previous->Key(row);
        const std::uint64_t keyHash = RowHash(key);
        const std::size_t slot = Find(key, keyHash);
        if (m_slots[slot] != 0) {
            throw Damaged();
        }
        Insert(slot, row + 1, keyHash);
    }
}

// With 3 rows in the last export, references 1 to 3 are its rows 0 to 2, and reference 4 is row 0
// of this export. Reference 0 marks a free slot and must not be passed.
std::string_view KeyIndex::KeyOfRef(std::uint32_t ref) const
{
    return ref <= m_previousRows ? m_previous->Key(ref - 1)
                                 : m_keyOf(static_cast<int>(ref - 1 - m_previousRows));
}

// Starts at the low bits of the hash and steps on, around the end, to the key or a free slot. The
// stored high half spares reading the text of keys that differ there, but the text decides. The
// loop ends because Insert keeps at least a third of the slots free.
std::size_t KeyIndex::Find(std::string_view key, std::uint64_t keyHash) const
{
    const std::size_t mask = m_slots.size() - 1;
    const std::uint64_t high = keyHash >> 32;
    for (std::size_t at = keyHash & mask;; at = (at + 1) & mask) {
        const std::uint64_t slot = m_slots[at];
        if (slot == 0 ||
            ((slot >> 32) == high && KeyOfRef(static_cast<std::uint32_t>(slot)) == key)) {
            return at;
        }
    }
}

// The slot has to come fresh from Find, for a key not yet entered: growing moves the entries, and
// slot numbers found earlier no longer hold.
void KeyIndex::Insert(std::size_t slot, std::uint32_t ref, std::uint64_t keyHash)
{
    m_slots[slot] = (keyHash >> 32 << 32) | ref;
    ++m_used;
    // With 16 slots the eleventh key gets here (33 > 32). The new entry is already stored and
    // moves with the rest, so keyOf must be able to give the key of the row being entered.
    if (m_used * 3 > m_slots.size() * 2) {
        // More rows came than were told: twice the room.
        std::vector<std::uint64_t> old(m_slots.size() * 2, 0);
        old.swap(m_slots);
        m_used = 0;
        for (const std::uint64_t entry : old) {
            if (entry != 0) {
                const auto moved = static_cast<std::uint32_t>(entry);
                const std::string_view key = KeyOfRef(moved);
                // The entry holds only the high half of the hash, while the place comes from the
                // low bits, so the key is read and hashed again.
                const std::uint64_t keyHash2 = RowHash(key);
                m_slots[Find(key, keyHash2)] = entry;
                ++m_used;
            }
        }
    }
}

namespace {

void Prefetch(const void* address) noexcept
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

} // namespace

void KeyIndex::PrefetchPlace(std::uint64_t keyHash) const noexcept
{
    Prefetch(&m_slots[keyHash & (m_slots.size() - 1)]);
}

// Looks at the first place only, without probing or comparing. After a collision it may fetch
// another key's row or none, which changes no result.
void KeyIndex::PrefetchRow(std::uint64_t keyHash) const noexcept
{
    const auto ref = static_cast<std::uint32_t>(m_slots[keyHash & (m_slots.size() - 1)]);
    if (ref != 0 && ref <= m_previousRows) {
        Prefetch(m_previous->RowBytes(ref - 1));
    }
}

// With 3 old rows, an unknown key in row 0 is stored as reference 4 and is New; the same key in
// row 5 finds 4 > 3 and is Repeated. An old key is marked in m_taken at its first visit, so a
// second one is Repeated too. For New and Repeated, lastRow's target is left as it was.
KeyIndex::Seen KeyIndex::Enter(int row, std::string_view key, std::uint64_t keyHash,
                               std::uint64_t hash, std::size_t* lastRow)
{
    const std::size_t slot = Find(key, keyHash);
    const auto ref = static_cast<std::uint32_t>(m_slots[slot]);
    if (ref == 0) {
        Insert(slot, m_previousRows + 1 + static_cast<std::uint32_t>(row), keyHash);
        return Seen::New;
    }
    if (ref > m_previousRows || m_taken[ref - 1]) {
        return Seen::Repeated;
    }
    m_taken[ref - 1] = true;
    if (lastRow != nullptr) {
        *lastRow = ref - 1;
    }
    // Asked before the hashes are compared, as a removed key's hash is 0 and says nothing about
    // its line.
    if (m_previous->Removed(ref - 1)) {
        return Seen::Back;
    }
    return m_previous->comparable && m_previous->Hash(ref - 1) == hash ? Seen::Unchanged
                                                                       : Seen::Changed;
}

// The result keeps the state's row order. Asked too early, it would also list keys that a later
// Enter still takes.
std::vector<std::size_t> KeyIndex::Untaken(bool removed) const
{
    std::vector<std::size_t> rows;
    for (std::uint32_t row = 0; row < m_previousRows; ++row) {
        if (!m_taken[row] && m_previous->Removed(row) == removed) {
            rows.push_back(row);
        }
    }
    return rows;
}

std::vector<std::size_t> KeyIndex::Gone() const
{
    return Untaken(false);
}

std::vector<std::size_t> KeyIndex::StillRemoved() const
{
    return Untaken(true);
}

// The string is declared before the writer, whose constructor already calls the sink, and it is a
// complete state only after Finish.
std::string ExportStateBytes(const ExportState& state)
{
    std::string bytes;
    ExportStateWriter writer(state.importer, state.filtered, state.changes, state.written,
                             state.keyHeader, state.columns,
                             [&bytes](std::string_view part) { bytes += part; });
    for (std::size_t row = 0; row < state.Size(); ++row) {
        const bool removed = state.Removed(row);
        writer.Add(state.Key(row), removed ? 0 : state.Hash(row), removed, state.Variation(row),
                   state.AsciiPrint(row));
    }
    writer.Finish();
    return bytes;
}

} // namespace tabulon
