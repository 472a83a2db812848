#pragma once

#include "csv/csv_import.h"
#include "csv/packed_file.h"

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The fast reading of a workbook's big parts with expat: a part read as it
// is unpacked, and the rows of a sheet read side by side on the cores while
// the part is still being unpacked. For the readers of Excel and OpenDocument
// workbooks only.
namespace tabulon::workbook {

// What a reader of XML is told. Names come as written ("x:c"), without
// their namespaces resolved (writers differ in the prefixes they give);
// attributes as name, value, name, value, ..., nullptr. A handler may throw;
// the reading then stops and the exception comes out of Feed.
class XmlEvents {
public:
    virtual ~XmlEvents() = default;
    virtual void Start(std::string_view name, const char* const* attributes) = 0;
    virtual void End(std::string_view name) = 0;
    virtual void Text(std::string_view text) = 0;
};

// "x:c" and "c" are both "c".
[[nodiscard]] std::string_view LocalPart(std::string_view name) noexcept;

// An attribute by its local name, whatever its prefix; nullptr when absent.
[[nodiscard]] const char* AttributeNamed(const char* const* attributes,
                                         std::string_view local) noexcept;

// A whole number as an attribute holds it ("12", " +3 "); nothing for
// anything else, nor for a number past 64 bits.
[[nodiscard]] std::optional<qint64> AttributeNumber(const char* text);

// One expat parser over XML that arrives in pieces. A document type
// definition is refused (its entities could expand without end); broken XML
// is a damaged file, its part named.
class ExpatReader {
public:
    // `encoding`: the encoding to assume whatever the XML says (nullptr:
    // what it declares).
    ExpatReader(XmlEvents& events, const QString& archive, const QString& part,
                const char* encoding = nullptr);
    ~ExpatReader();
    ExpatReader(const ExpatReader&) = delete;
    ExpatReader& operator=(const ExpatReader&) = delete;

    // Parses the next bytes; `last` after the final ones. Nothing happens
    // once Stop has been called.
    void Feed(std::string_view bytes, bool last = false);
    // From within an event: no more events, Feed returns at once.
    void Stop();
    [[nodiscard]] bool Stopped() const noexcept { return m_stopped; }
    // Where the current event begins, in bytes from the first one fed.
    [[nodiscard]] std::uint64_t ByteIndex() const;
    // Whether the XML declares an encoding other than UTF-8.
    [[nodiscard]] bool OtherEncoding() const noexcept { return m_otherEncoding; }
    // While muted, the events are not passed on (the XML is still checked).
    void Mute(bool muted) noexcept { m_muted = muted; }

private:
    struct Callbacks;
    XmlEvents& m_events;
    const QString m_archive;
    const QString m_part;
    void* m_parser = nullptr;
    std::exception_ptr m_failure;
    bool m_stopped = false;
    bool m_otherEncoding = false;
    bool m_muted = false;
};

// Reads entry `entry` of the archive to its end through `events` as it is
// unpacked (its checksum checked).
void ReadXmlPart(ZipArchive& archive, const ZipEntry& entry, XmlEvents& events);

// Tells `onStart` of each start tag of entry `entry` (its local name and
// attributes) as it is unpacked; the reading stops where `onStart` answers
// false (the rest, and the checksum, unread), else at the end.
void ForEachStartTag(
    ZipArchive& archive, const ZipEntry& entry,
    const std::function<bool(std::string_view local, const char* const* attributes)>& onStart);

// The rows of one stretch of a sheet: it is told of the elements of whole
// rows (the last stretch also of what follows them) and keeps their cells
// until Deliver hands them to the table.
class RowStretch : public XmlEvents {
public:
    // Hands the rows read so far to the table and forgets them; a row not
    // yet ended stays. Called in the order of the sheet, on one thread at a
    // time.
    virtual void Deliver() = 0;
    // Whether the sheet's rows have ended (an OpenDocument table closed), so
    // that nothing after it needs reading.
    [[nodiscard]] virtual bool Done() const { return false; }
};

// How to read a sheet's rows side by side.
struct RowReading {
    // The most threads that parse stretches (0: as many as the machine's
    // cores, 16 at most; the threads that unpack and deliver are mostly
    // waiting, and a core of theirs left to them stood idle on few cores).
    int parsers = 0;
    // Told of each start tag before the first row: whether it begins the
    // first row of the sheet (its local name is the row's; for OpenDocument
    // it lies in the chosen table).
    std::function<bool(std::string_view name, const char* const* attributes)> isFirstRow;
    // Told of each end tag before the first row: whether no row of the sheet
    // can follow any more (the chosen table ended without one). Optional.
    std::function<bool(std::string_view name)> endsRows;
    // Told of each start tag before the first row that does not begin it:
    // whether the element may be passed over unread (a table not chosen);
    // its end tag then comes to `endsRows` as if it had been read. Optional.
    std::function<bool(std::string_view name, const char* const* attributes)> mayPass;
    // A new, empty stretch. Every stretch begins at a row of the sheet, as if
    // the elements around the first row were open; with `fromStart` the
    // last one reads the part from its very beginning instead (when the part
    // is in another encoding than UTF-8).
    std::function<std::unique_ptr<RowStretch>(bool fromStart)> newStretch;
};

// Reads entry `entry`: one thread unpacks it and cuts what it unpacks into
// stretches that begin at a row, which the cores parse side by side while
// one more thread delivers them in order; the part before the first row and
// the rest after the last stretch are read as one document (all of it when
// the part is small or in another encoding; from the first stretch on that
// holds a comment, CDATA or a processing instruction, or cannot be read on
// its own because it ends an element the rows lie in), so that every byte of
// the part is checked once. Reading stops where the last
// stretch is Done. `options.progress` counts the part's bytes. False when
// cancelled.
[[nodiscard]] bool ReadRowsSideBySide(ZipArchive& archive, const ZipEntry& entry,
                                      const RowReading& reading, const ImportOptions& options);

// Text of an Excel workbook, its escapes for characters that XML cannot hold
// ("_x000D_") undone, appended as UTF-8.
void AppendExcelText(std::string_view text, std::string& out);

} // namespace tabulon::workbook
