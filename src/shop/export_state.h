#pragma once

#include "shop/importer.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// The file in the export folder that remembers the last export, for an
// export of "nur Änderungen" after it.
inline constexpr char16_t kExportStateFile[] = u"exportstand.tabulon";

// The 64-bit hash by which a row as written is told from another.
[[nodiscard]] std::uint64_t RowHash(std::string_view line) noexcept;

// The ASCII print of a row: six bits of the hash (`asciiHash`, a RowHash) of
// its compared cells without their bytes beyond ASCII. A row changed only
// in its letters beyond ASCII (ä read as Ã¤) keeps it; one changed in
// another way keeps it one time in 64. So an export in which most changed
// rows kept theirs read the feed in another encoding than the last.
[[nodiscard]] unsigned AsciiPrint(std::uint64_t asciiHash) noexcept;

// What an export wrote: for which importer, of which table and when,
// whether it held only the changes, the header of its key column and the
// columns its rows were compared by, and per row its key and the hash of
// its compared cells, in the order written; then the keys it or an earlier
// export removed (the shop holds them as drafts) that have not come back.
class ExportState {
public:
    Importer importer = Importer::Plugin;
    bool filtered = false; // "gefilterte Daten" rather than "alle Daten"
    bool changes = false;  // the export wrote only the changes
    QDateTime written;     // to the second
    std::string keyHeader; // UTF-8, without the " (n)" of the load
    // The names of the columns the hashes cover, one a line, in the order
    // hashed; a state of an earlier version holds its header line here.
    std::string columns;
    // False for a state of an earlier version: its keys count, its hashes
    // were made another way and compare with none.
    bool comparable = true;
    // Its rows carry their ASCII prints (AsciiPrint); not those of 0.8.
    bool asciiPrints = true;

    [[nodiscard]] std::size_t Size() const noexcept { return m_rows.size(); }
    [[nodiscard]] std::string_view Key(std::size_t row) const;
    [[nodiscard]] std::uint64_t Hash(std::size_t row) const;
    // The key was removed (sent as a draft) and is not in the shop's feed.
    [[nodiscard]] bool Removed(std::size_t row) const;
    // The key is a variation of a variable product (WooCommerce): removed,
    // it is sent disabled rather than as a draft.
    [[nodiscard]] bool Variation(std::size_t row) const;
    // The row's ASCII print: that of its compared cells without their
    // letters beyond ASCII (0 for a removed key and where the state has
    // none).
    [[nodiscard]] unsigned AsciiPrint(std::size_t row) const;
    // The rows that are products of the export (not removed ones).
    [[nodiscard]] std::size_t Products() const noexcept { return m_products; }
    // Where the row lies in memory.
    [[nodiscard]] const char* RowBytes(std::size_t row) const noexcept
    {
        return m_bytes.data() + m_rows[row];
    }

    // Reads the bytes of a state file; throws the message when they are no
    // state of this program or damaged (cut short, altered, an empty key).
    // A key twice is found by the index of the keys (KeyIndex).
    [[nodiscard]] static ExportState Read(std::string bytes);

private:
    // The mark byte of the row (0 for a state without marks).
    [[nodiscard]] unsigned char Mark(std::size_t row) const;

    std::string m_bytes;               // the file as read: the rows lie in it
    std::vector<std::uint32_t> m_rows; // where each row starts in m_bytes
    std::size_t m_products = 0;
    unsigned char m_version = 0;
};

// Writes a state file's bytes as the rows come, so that a state of a million
// rows is never held whole.
class ExportStateWriter {
public:
    // Every byte written goes to `sink`, in pieces.
    using Sink = std::function<void(std::string_view bytes)>;
    ExportStateWriter(Importer importer, bool filtered, bool changes, const QDateTime& written,
                      std::string_view keyHeader, std::string_view columns, Sink sink);
    ExportStateWriter(const ExportStateWriter&) = delete;
    ExportStateWriter& operator=(const ExportStateWriter&) = delete;
    ~ExportStateWriter();

    // A row of the export with its ASCII print; a key removed (Removed)
    // with no hash; a variation (Variation).
    void Add(std::string_view key, std::uint64_t hash, bool removed = false, bool variation = false,
             unsigned print = 0);
    // Writes the end: the count of rows and a checksum of all before.
    void Finish();

private:
    void Put(std::string_view bytes);
    // Puts the rows gathered in m_rows.
    void PutRows();

    Sink m_sink;
    std::string m_rows; // rows added and not put yet, a few KiB at most
    std::uint64_t m_count = 0;
    struct Checksum;
    std::unique_ptr<Checksum> m_checksum;
};

// The keys of the last export (a state) and of the rows of this one, found
// by their text, for telling each row new, changed or unchanged and the
// last export's rows that are gone. The keys of this export's rows are
// read again through `keyOf` (row -> key) rather than copied.
class KeyIndex {
public:
    using KeyOf = std::function<std::string_view(int row)>;
    // Takes the keys of `previous` (may be null); throws "ist beschädigt"
    // when one stands twice. `added`: about how many keys of this export
    // will not be found there (the index grows when more come).
    KeyIndex(const ExportState* previous, int added, KeyOf keyOf);

    enum class Seen {
        New,       // not in the last export
        Changed,   // in it with another line
        Unchanged, // in it with this line
        Repeated,  // an earlier row of this export had it
        Back,      // removed by an earlier export, and here again
    };
    // The hash by which a key is found.
    [[nodiscard]] static std::uint64_t KeyHash(std::string_view key) noexcept
    {
        return RowHash(key);
    }
    // Enters the row `row` with its key (not empty), the key's KeyHash and
    // the hash of its line; answers how the last export had the key, and in
    // `lastRow` (may be null) its row there, when it had it.
    Seen Enter(int row, std::string_view key, std::uint64_t keyHash, std::uint64_t hash,
               std::size_t* lastRow = nullptr);
    // Asks the processor for what Enter of a key with `keyHash` will read:
    // first its place in the index, then (once that has come) the last
    // export's row it finds there. For a run of keys: all their places, then
    // all their rows, then Enter each; so that the waits for memory overlap.
    void PrefetchPlace(std::uint64_t keyHash) const noexcept;
    void PrefetchRow(std::uint64_t keyHash) const noexcept;

    // The products of the last export whose key no row entered, in its order.
    [[nodiscard]] std::vector<std::size_t> Gone() const;
    // The keys removed before that no row entered: they stay removed.
    [[nodiscard]] std::vector<std::size_t> StillRemoved() const;

private:
    // The rows of the last export no row entered: its products, or the keys
    // removed before.
    [[nodiscard]] std::vector<std::size_t> Untaken(bool removed) const;
    [[nodiscard]] std::string_view KeyOfRef(std::uint32_t ref) const;
    // The slot of `key`: where it stands, or the free slot where it goes.
    [[nodiscard]] std::size_t Find(std::string_view key, std::uint64_t keyHash) const;
    void Insert(std::size_t slot, std::uint32_t ref, std::uint64_t keyHash);

    const ExportState* m_previous;
    KeyOf m_keyOf;
    std::uint32_t m_previousRows = 0;
    // Per slot the reference (0 free; 1 + a row of the last export; above
    // those 1 + the count of them + a row of this one) in the low half and
    // the high half of the key's hash in the high half.
    std::vector<std::uint64_t> m_slots;
    std::size_t m_used = 0;
    std::vector<bool> m_taken; // per row of the last export
};

// The bytes of a state, whole, as this version writes it (for tests and the
// fuzzer).
[[nodiscard]] std::string ExportStateBytes(const ExportState& state);

} // namespace tabulon
