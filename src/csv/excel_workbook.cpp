#include "csv/excel_workbook.h"

#include "csv/sheet_cells.h"
#include "csv/sheet_xml.h"
#include "csv/workbook.h"
#include "csv/workbook_xml.h"

#include <QDir>
#include <QScopeGuard>

#include <algorithm>
#include <charconv>
#include <climits>
#include <future>
#include <map>

using namespace Qt::Literals::StringLiterals;

namespace tabulon::workbook {

namespace {

struct Relation {
    QString type;
    QString target;
};

QString FolderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString ResolvePart(const QString& folder, const QString& target)
{
    return QDir::cleanPath(target.startsWith(u'/') ? target.mid(1) : folder + target);
}

// An attribute by its local name, as a QString; empty when absent.
QString Attribute(const char* const* attributes, std::string_view local)
{
    const char* value = AttributeNamed(attributes, local);
    return value != nullptr ? QString::fromUtf8(value) : QString();
}

// The relations of part `path` ("xl/workbook.xml": "xl/_rels/workbook.xml.rels"),
// by their id; none when it has no such part.
std::map<QString, Relation> ReadRelations(ZipArchive& archive, const QString& path)
{
    std::map<QString, Relation> relations;
    const QString rels =
        FolderOf(path) + u"_rels/"_s + path.mid(FolderOf(path).size()) + u".rels"_s;
    const ZipEntry* entry = archive.Find(rels);
    if (entry == nullptr) {
        return relations;
    }
    ForEachStartTag(archive, *entry, [&](std::string_view local, const char* const* attributes) {
        if (local == "Relationship") {
            relations[Attribute(attributes, "Id")] = {
                Attribute(attributes, "Type"),
                ResolvePart(FolderOf(path), Attribute(attributes, "Target"))};
        }
        return true;
    });
    return relations;
}

struct ExcelSheet {
    QString name;
    QString path;
};

struct ExcelWorkbook {
    std::vector<ExcelSheet> sheets;
    QString sharedStrings;
    QString styles;
    bool date1904 = false;
};

ExcelWorkbook ReadExcelWorkbook(ZipArchive& archive)
{
    const QString main = ExcelMainPart(archive);
    const std::map<QString, Relation> relations = ReadRelations(archive, main);
    ExcelWorkbook book;
    for (const auto& [id, relation] : relations) {
        if (relation.type.endsWith(u"/sharedStrings")) {
            book.sharedStrings = relation.target;
        } else if (relation.type.endsWith(u"/styles")) {
            book.styles = relation.target;
        }
    }
    ForEachStartTag(
        archive, EntryOf(archive, main),
        [&](std::string_view local, const char* const* attributes) {
            if (local == "workbookPr") {
                const QString date1904 = Attribute(attributes, "date1904");
                book.date1904 = date1904 == u"1"_s || date1904 == u"true"_s;
            } else if (local == "sheet") {
                // The relation's id is the attribute "id" of the
                // relationships' namespace; "sheetId" is another.
                QString id;
                for (const char* const* a = attributes; a[0] != nullptr; a += 2) {
                    const std::string_view name(a[0]);
                    if (name.find(':') != std::string_view::npos && LocalPart(name) == "id") {
                        id = QString::fromUtf8(a[1]);
                    }
                }
                const auto relation = relations.find(id);
                // Chart sheets and macro sheets hold no cells.
                if (relation != relations.end() && relation->second.type.endsWith(u"/worksheet")) {
                    book.sheets.push_back({Attribute(attributes, "name"), relation->second.target});
                }
            }
            return true;
        });
    return book;
}

// Excel's escapes in `text` from `from` on undone.
void UndoEscapes(std::string& text, std::size_t from)
{
    if (text.find("_x", from) != std::string::npos) {
        std::string undone;
        AppendExcelText(std::string_view(text).substr(from), undone);
        text.replace(from, std::string::npos, undone);
    }
}

// The texts of the shared strings, back to back.
class SharedStrings {
public:
    [[nodiscard]] std::optional<std::string_view> Get(std::size_t i) const
    {
        if (i >= m_ends.size()) {
            return std::nullopt;
        }
        const std::size_t start = i == 0 ? 0 : m_ends[i - 1];
        return std::string_view(m_text).substr(start, m_ends[i] - start);
    }

    void Append(std::string_view texts, const std::vector<std::size_t>& ends)
    {
        const std::size_t base = m_text.size();
        m_text.append(texts);
        for (const std::size_t end : ends) {
            m_ends.push_back(base + end);
        }
    }

    // Room for the texts of a part of `partBytes`, which are fewer bytes
    // than their XML: the texts never move while they are added.
    void Expect(std::uint64_t partBytes) { m_text.reserve(static_cast<std::size_t>(partBytes)); }

    void Done()
    {
        // Copied smaller only when much room is left.
        if (m_text.capacity() > m_text.size() + m_text.size() / 4 + 4096) {
            m_text.shrink_to_fit();
        }
        m_ends.shrink_to_fit();
    }

private:
    std::string m_text;
    std::vector<std::size_t> m_ends;
};

// The string items of one stretch of the shared strings. An item is plain
// text or runs of formatted text; the phonetic guides of East Asian text are
// not part of it.
class StringsStretch : public RowStretch {
public:
    explicit StringsStretch(SharedStrings& strings) : m_strings(strings) {}

    void Start(std::string_view name, const char* const*) override
    {
        const std::string_view local = LocalPart(name);
        if (m_guide > 0 || local == "rPh") {
            ++m_guide;
        } else if (local == "t" && m_inItem) {
            m_inText = true;
            m_textStart = m_text.size();
        } else if (local == "si") {
            m_inItem = true;
        }
    }
    void End(std::string_view name) override
    {
        if (m_guide > 0) {
            --m_guide;
            return;
        }
        const std::string_view local = LocalPart(name);
        if (local == "t" && m_inText) {
            UndoEscapes(m_text, m_textStart);
            m_inText = false;
        } else if (local == "si" && m_inItem) {
            m_ends.push_back(m_text.size());
            m_inItem = false;
        }
    }
    void Text(std::string_view text) override
    {
        if (m_inText && m_guide == 0) {
            m_text.append(text);
        }
    }
    void Deliver() override
    {
        // An item not yet ended stays (one the part leaves open holds
        // nothing).
        const std::size_t complete = m_ends.empty() ? 0 : m_ends.back();
        m_strings.Append(std::string_view(m_text).substr(0, complete), m_ends);
        m_text.erase(0, complete);
        m_ends.clear();
        m_textStart -= std::min(m_textStart, complete);
    }

private:
    SharedStrings& m_strings;
    std::string m_text;
    std::vector<std::size_t> m_ends;
    std::size_t m_textStart = 0;
    int m_guide = 0;
    bool m_inItem = false;
    bool m_inText = false;
};

// Reads the shared strings of part `entry`, their items side by side.
void ReadSharedStrings(ZipArchive& archive, const ZipEntry& entry, SharedStrings& strings,
                       const ImportOptions& options)
{
    RowReading reading;
    reading.parsers = 10;
    reading.isFirstRow = [](std::string_view name, const char* const*) {
        return LocalPart(name) == "si";
    };
    reading.newStretch = [&strings](bool) -> std::unique_ptr<RowStretch> {
        return std::make_unique<StringsStretch>(strings);
    };
    ImportOptions quiet;
    quiet.stretchBytes = options.stretchBytes;
    // The directory's size of the part, no more than the part may unpack to.
    strings.Expect(
        std::min(entry.size, options.unpackLimit > 0 ? options.unpackLimit : UnpackLimit()));
    (void)ReadRowsSideBySide(archive, entry, reading, quiet);
    strings.Done();
}

// "BC12": column 54 (from 0); -1 where the reference names no column.
qint64 ColumnOf(const char* reference)
{
    qint64 column = 0;
    for (; *reference != '\0'; ++reference) {
        const char c = *reference;
        if ((c < 'A' || c > 'Z') && (c < 'a' || c > 'z')) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                return -1; // a letter of another script is no column
            }
            break;
        }
        column = std::min<qint64>(column * 26 + ((c & ~0x20) - 'A' + 1), qint64{1} << 40);
    }
    return column - 1;
}

// The date shape of each cell format ("s" of a cell), by its index: the
// styles are read with expat, since a workbook's styles may run to
// megabytes.
class CellFormats : public XmlEvents {
public:
    void Start(std::string_view name, const char* const* attributes) override
    {
        const std::string_view local = LocalPart(name);
        if (local == "numFmt") {
            const char* code = AttributeNamed(attributes, "formatCode");
            m_codes[Id(attributes)] = QString::fromUtf8(code != nullptr ? code : "");
        } else if (local == "cellXfs") {
            m_inCellFormats = true;
        } else if (m_inCellFormats && local == "xf") {
            const int id = Id(attributes);
            const auto code = m_codes.find(id);
            shapes.push_back(code != m_codes.end() ? FormatCodeDateShape(code->second)
                                                   : BuiltInDateShape(id));
        }
    }
    void End(std::string_view name) override
    {
        if (LocalPart(name) == "cellXfs") {
            m_inCellFormats = false;
        }
    }
    void Text(std::string_view) override {}

    std::vector<DateShape> shapes;

private:
    static int Id(const char* const* attributes)
    {
        const qint64 id = AttributeNumber(AttributeNamed(attributes, "numFmtId")).value_or(0);
        return id >= INT_MIN && id <= INT_MAX ? static_cast<int>(id) : 0;
    }

    std::map<int, QString> m_codes;
    bool m_inCellFormats = false;
};

// What a stretch of a sheet's rows leaves for the table.
struct ExcelCell {
    qint64 column = 0;
    std::size_t start = 0; // its text in the stretch's texts
    std::size_t size = 0;
    std::int64_t shared = -1; // >= 0: the shared string of this number; -2: one that cannot be
};

struct ExcelRow {
    std::optional<qint64> number; // as the row says ("r")
    std::size_t cellsEnd = 0;
};

// What the rows delivered so far have left: the row numbers go on from
// stretch to stretch.
struct ExcelSheetState {
    SheetRows& rows;
    const std::shared_future<const SharedStrings*>& strings;
    const ExcelWorkbook& book;
    const QString& part;
    qint64 lastRow = 0;
};

// The rows of one stretch of a worksheet (or of all of it), their cells'
// texts as the workbook shows them.
class ExcelStretch : public RowStretch {
public:
    ExcelStretch(ExcelSheetState& state, const std::vector<DateShape>& formats)
        : m_state(state), m_formats(formats)
    {
    }

    void Start(std::string_view name, const char* const* attributes) override
    {
        if (m_skip > 0) {
            ++m_skip;
            return;
        }
        const std::string_view local = LocalPart(name);
        if (local == "c") {
            StartCell(attributes);
        } else if (local == "row") {
            m_number = AttributeNumber(AttributeNamed(attributes, "r"));
            m_column = -1;
        } else if (!m_inCell) {
            return;
        } else if (local == "v") {
            m_collect = Collect::Value;
            m_hasValue = true;
        } else if (local == "is") {
            m_inInline = true;
            m_hasInline = true;
        } else if (local == "t" && m_inInline) {
            m_collect = Collect::Inline;
            m_textStart = m_inline.size();
        } else if (local == "rPh" || local == "f" || local == "extLst") {
            // A formula stands by its value as last computed; phonetic
            // guides are no part of the text.
            m_skip = 1;
        }
    }

    void End(std::string_view name) override
    {
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        const std::string_view local = LocalPart(name);
        if (local == "c") {
            if (m_inCell) {
                AddCell();
                m_inCell = false;
                m_inInline = false;
                m_collect = Collect::None;
            }
        } else if (local == "v" && m_collect == Collect::Value) {
            UndoEscapes(m_value, 0);
            m_collect = Collect::None;
        } else if (local == "t" && m_collect == Collect::Inline) {
            UndoEscapes(m_inline, m_textStart);
            m_collect = Collect::None;
        } else if (local == "is") {
            m_inInline = false;
        } else if (local == "row") {
            m_rows.push_back({m_number, m_cells.size()});
        }
    }

    void Text(std::string_view text) override
    {
        if (m_collect == Collect::Value) {
            m_value.append(text);
        } else if (m_collect == Collect::Inline) {
            m_inline.append(text);
        }
    }

    void Deliver() override
    {
        const SharedStrings* strings = nullptr;
        std::size_t cell = 0;
        for (const ExcelRow& row : m_rows) {
            // Beyond any sheet, a row number only has to stay countable.
            const qint64 far = qint64{1} << 40;
            qint64& lastRow = m_state.lastRow;
            if (row.number && std::min(*row.number, far) > lastRow + 1) {
                m_state.rows.SkipRows(std::min(*row.number, far) - lastRow - 1);
            }
            lastRow = row.number && std::min(*row.number, far) > lastRow
                          ? std::min(*row.number, far)
                          : std::min(lastRow + 1, far);
            for (; cell < row.cellsEnd; ++cell) {
                const ExcelCell& c = m_cells[cell];
                if (c.shared == -1) {
                    m_state.rows.Cell(c.column, std::string_view(m_text).substr(c.start, c.size));
                    continue;
                }
                if (strings == nullptr) {
                    strings = m_state.strings.get();
                }
                const std::optional<std::string_view> text =
                    c.shared >= 0 ? strings->Get(static_cast<std::size_t>(c.shared)) : std::nullopt;
                if (!text) {
                    throw DamagedFileError(
                        m_state.rows.Name(),
                        u"\"%1\": Zeile %2 verweist auf einen Text, den es nicht gibt"_s.arg(
                            m_state.part, QString::number(lastRow)));
                }
                m_state.rows.Cell(c.column, *text);
            }
            m_state.rows.EndRow();
        }
        // The cells of a row not yet ended stay, their texts moved to the
        // front.
        m_rows.clear();
        m_cells.erase(m_cells.begin(), m_cells.begin() + static_cast<std::ptrdiff_t>(cell));
        const std::size_t keep = m_cells.empty() ? m_text.size() : m_cells.front().start;
        m_text.erase(0, keep);
        for (ExcelCell& c : m_cells) {
            c.start -= keep;
        }
    }

private:
    enum class Collect { None, Value, Inline };

    void StartCell(const char* const* attributes)
    {
        qint64 at = -1;
        m_type.clear();
        m_style = 0;
        for (; attributes[0] != nullptr; attributes += 2) {
            const std::string_view local = LocalPart(attributes[0]);
            if (local == "r") {
                at = ColumnOf(attributes[1]);
            } else if (local == "t") {
                m_type = attributes[1];
            } else if (local == "s") {
                m_style = AttributeNumber(attributes[1]).value_or(0);
            }
        }
        m_column = at >= 0 ? at : m_column + 1;
        m_value.clear();
        m_inline.clear();
        m_hasValue = false;
        m_hasInline = false;
        m_inCell = true;
    }

    void AddCell()
    {
        ExcelCell cell{m_column, m_text.size(), 0, -1};
        const auto keep = [&](std::string_view text) {
            m_text.append(text);
            cell.size = text.size();
        };
        if (m_type == "inlineStr" || !m_hasValue) {
            keep(m_type == "inlineStr" || m_hasInline ? m_inline : std::string());
        } else if (m_type == "s") {
            if (!m_value.empty()) { // "<v/>": spreadsheets show an empty cell
                std::size_t index = 0;
                const auto [end, error] =
                    std::from_chars(m_value.data(), m_value.data() + m_value.size(), index);
                cell.shared = error == std::errc() && end == m_value.data() + m_value.size() &&
                                      index <= static_cast<std::size_t>(INT64_MAX)
                                  ? static_cast<std::int64_t>(index)
                                  : -2;
            }
        } else if (m_type == "b") {
            keep(m_value == "1" ? "WAHR" : "FALSCH");
        } else if (m_type == "str" || m_type == "e") {
            keep(m_value); // the text of a formula, an error ("#DIV/0!")
        } else if (m_type == "d") {
            keep(IsoDateText(m_value));
        } else if (m_style > 0 && static_cast<std::size_t>(m_style) < m_formats.size() &&
                   m_formats[static_cast<std::size_t>(m_style)].any()) {
            keep(SerialDateText(m_value, m_state.book.date1904,
                                m_formats[static_cast<std::size_t>(m_style)]));
        } else {
            keep(NumberText(m_value));
        }
        if (cell.size > 0 || cell.shared != -1) {
            m_cells.push_back(cell);
        }
    }

    ExcelSheetState& m_state;
    const std::vector<DateShape>& m_formats;
    std::vector<ExcelCell> m_cells;
    std::vector<ExcelRow> m_rows;
    std::string m_text;
    // The element being read.
    std::optional<qint64> m_number;
    qint64 m_column = -1;
    std::string m_type;
    qint64 m_style = 0;
    std::string m_value;
    std::string m_inline;
    std::size_t m_textStart = 0; // where the text element being read begins in m_inline
    int m_skip = 0;
    Collect m_collect = Collect::None;
    bool m_hasValue = false;
    bool m_hasInline = false;
    bool m_inCell = false;
    bool m_inInline = false;
};

// Shared strings of this size and more are read on a thread of their own
// while the sheet is unpacked.
constexpr std::uint64_t kStringsBeside = std::uint64_t{1} << 20;

} // namespace

QString ExcelMainPart(ZipArchive& archive)
{
    for (const auto& [id, relation] : ReadRelations(archive, u"/"_s)) {
        if (relation.type.endsWith(u"/officeDocument") && archive.Find(relation.target)) {
            return relation.target;
        }
    }
    // Without the package's relation, the part whose content type is a
    // workbook's.
    if (const ZipEntry* types = archive.Find(u"[Content_Types].xml"_s)) {
        QString found;
        ForEachStartTag(
            archive, *types, [&](std::string_view local, const char* const* attributes) {
                if (local == "Override") {
                    const QString type = Attribute(attributes, "ContentType");
                    const QString name = ResolvePart(QString(), Attribute(attributes, "PartName"));
                    if ((type.endsWith(u".main+xml") ||
                         type.endsWith(u".binary.macroEnabled.main")) &&
                        (type.contains(u"spreadsheetml") || type.contains(u"ms-excel")) &&
                        archive.Find(name)) {
                        found = name;
                        return false;
                    }
                }
                return true;
            });
        if (!found.isEmpty()) {
            return found;
        }
    }
    for (const QString& usual : {u"xl/workbook.xml"_s, u"xl/workbook.bin"_s}) {
        if (archive.Find(usual)) {
            return usual;
        }
    }
    return {};
}

QStringList ExcelSheetNames(ZipArchive& archive)
{
    QStringList names;
    for (const ExcelSheet& sheet : ReadExcelWorkbook(archive).sheets) {
        names += sheet.name;
    }
    return names;
}

std::optional<ImportResult> ImportExcelSheet(ZipArchive& archive, int index,
                                             const ImportOptions& options)
{
    const ExcelWorkbook book = ReadExcelWorkbook(archive);
    const ExcelSheet& sheet = book.sheets.at(static_cast<std::size_t>(index));
    std::vector<DateShape> formats;
    if (const ZipEntry* entry = book.styles.isEmpty() ? nullptr : archive.Find(book.styles)) {
        CellFormats read;
        ReadXmlPart(archive, *entry, read);
        formats = std::move(read.shapes);
    }
    const ZipEntry& entry = EntryOf(archive, sheet.path);
    // The shared strings: read beside the sheet when they are many (from a
    // second opening of the archive), before it otherwise.
    SharedStrings strings;
    std::shared_future<const SharedStrings*> stringsRead;
    const ZipEntry* stringsEntry =
        book.sharedStrings.isEmpty() ? nullptr : archive.Find(book.sharedStrings);
    if (stringsEntry != nullptr && stringsEntry->size >= kStringsBeside) {
        std::unique_ptr<ZipArchive> second = archive.Reopen();
        stringsRead =
            std::async(std::launch::async, [&strings, stringsEntry, &options,
                                            second = std::move(second)] {
                ReadSharedStrings(*second, *second->Find(stringsEntry->name), strings, options);
                return static_cast<const SharedStrings*>(&strings);
            }).share();
    } else {
        if (stringsEntry != nullptr) {
            ReadSharedStrings(archive, *stringsEntry, strings, options);
        }
        std::promise<const SharedStrings*> ready;
        ready.set_value(&strings);
        stringsRead = ready.get_future().share();
    }
    // The strings' thread ends before this function does, however it ends.
    const auto waitForStrings = qScopeGuard([&stringsRead] {
        if (stringsRead.valid()) {
            stringsRead.wait();
        }
    });
    SheetRows rows(archive.Name(), sheet.name, MaxSheetCells(options.unpackLimit));
    ExcelSheetState state{rows, stringsRead, book, entry.name};
    RowReading reading;
    reading.isFirstRow = [](std::string_view name, const char* const*) {
        return LocalPart(name) == "row";
    };
    // A worksheet's rows lie in sheetData, nothing else does: every stretch
    // reads alike, from the start of the part or not.
    reading.newStretch = [&state, &formats](bool) -> std::unique_ptr<RowStretch> {
        return std::make_unique<ExcelStretch>(state, formats);
    };
    if (!ReadRowsSideBySide(archive, entry, reading, options)) {
        return std::nullopt;
    }
    stringsRead.get(); // a failure of the strings, though no cell named one
    if (!AskProgress(options, entry.size, entry.size)) {
        return std::nullopt;
    }
    return rows.Finish(options.separator);
}
} // namespace tabulon::workbook
