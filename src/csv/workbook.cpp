#include "csv/workbook.h"

#include "csv/sheet_cells.h"
#include "csv/table_builder.h"
#include "model/integer_text.h"

#include <QDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <map>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

constexpr int kProgressEvery = 1024; // rows

QString Native(const QString& name)
{
    return QDir::toNativeSeparators(name);
}

// "x:c" and "c" are both "c": the parts are read without resolving their
// namespaces (which costs much of the reading's time), and writers differ in
// the prefixes they give.
QStringView LocalName(QStringView qualified)
{
    const qsizetype colon = qualified.lastIndexOf(u':');
    return colon < 0 ? qualified : qualified.mid(colon + 1);
}

// An attribute by its local name, whatever its prefix; null when absent.
QStringView AttributeOf(const QXmlStreamAttributes& attributes, QStringView name)
{
    for (const QXmlStreamAttribute& attribute : attributes) {
        if (LocalName(attribute.qualifiedName()) == name) {
            return attribute.value();
        }
    }
    return {};
}

// One XML part of the archive, read as it is parsed.
class XmlPart {
public:
    XmlPart(ZipArchive& archive, const ZipEntry& entry)
        : m_archive(archive), m_entry(entry), m_device(archive, entry), m_xml(&m_device)
    {
        m_xml.setNamespaceProcessing(false);
    }

    // The next token; throws on a document type definition and on XML that
    // is broken or cut short.
    QXmlStreamReader::TokenType Next()
    {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            throw Error(
                u"Datei %1 enthält in \"%2\" eine Dokumenttypdefinition (DTD). Arbeitsmappen von Excel und LibreOffice haben keine; die Datei wird nicht geladen."_s
                    .arg(Native(m_archive.Name()), m_entry.name));
        }
        if (token == QXmlStreamReader::Invalid) {
            m_device.ThrowFailure();
            throw DamagedFileError(m_archive.Name(),
                                   u"\"%1\": %2"_s.arg(m_entry.name, m_xml.errorString()));
        }
        if (token == QXmlStreamReader::EndDocument) {
            m_device.Finish();
        }
        return token;
    }

    // Reads on to the end of the element just started.
    void Skip()
    {
        for (int depth = 1; depth > 0;) {
            const QXmlStreamReader::TokenType token = Next();
            depth += token == QXmlStreamReader::StartElement ? 1
                     : token == QXmlStreamReader::EndElement ? -1
                                                             : 0;
        }
    }

    // Reads to the end of the document (so the checksum of the part is
    // checked).
    void ReadToEnd()
    {
        while (Next() != QXmlStreamReader::EndDocument) {
        }
    }

    [[nodiscard]] QXmlStreamReader& Xml() noexcept { return m_xml; }
    [[nodiscard]] QStringView Name() const { return LocalName(m_xml.qualifiedName()); }
    [[nodiscard]] bool Starts(QStringView name) const
    {
        return m_xml.tokenType() == QXmlStreamReader::StartElement && Name() == name;
    }
    [[nodiscard]] bool Ends(QStringView name) const
    {
        return m_xml.tokenType() == QXmlStreamReader::EndElement && Name() == name;
    }
    // The text of the element just started, up to its end, as UTF-8.
    void AppendText(std::string& out)
    {
        for (int depth = 1; depth > 0;) {
            const QXmlStreamReader::TokenType token = Next();
            if (token == QXmlStreamReader::Characters) {
                AppendWorkbookText(m_xml.text(), out);
            }
            depth += token == QXmlStreamReader::StartElement ? 1
                     : token == QXmlStreamReader::EndElement ? -1
                                                             : 0;
        }
    }
    // An attribute by its local name, whatever its namespace.
    [[nodiscard]] QStringView Attribute(QStringView name) const
    {
        return AttributeOf(m_xml.attributes(), name);
    }
    [[nodiscard]] std::uint64_t ReadSoFar() const noexcept { return m_archive.ReadSoFar(); }

private:
    ZipArchive& m_archive;
    const ZipEntry& m_entry;
    ZipEntryDevice m_device;
    QXmlStreamReader m_xml;
};

const ZipEntry& EntryOf(ZipArchive& archive, const QString& path)
{
    const ZipEntry* entry = archive.Find(path);
    if (entry == nullptr) {
        throw DamagedFileError(archive.Name(), u"\"%1\" fehlt"_s.arg(path));
    }
    return *entry;
}

Error TooBigSheetError(const QString& name, const QString& sheet, qint64 rows, qint64 columns,
                       std::uint64_t maxCells)
{
    return Error(
        u"Datei %1: Blatt \"%2\" ist zu groß für diesen Rechner (%3 Zeilen × %4 Spalten, höchstens %5 Zellen); es wurde nichts geladen."_s
            .arg(Native(name), sheet, GroupedNumber(rows), GroupedNumber(columns),
                 GroupedNumber(static_cast<qint64>(maxCells))));
}

// The rows of a sheet on their way into a table. Cells come row by row, in
// ascending columns, only those that hold something; empty rows wait until
// a row with content follows them, so the table ends at the last cell used.
class SheetRows {
public:
    SheetRows(const QString& name, const QString& sheet, std::uint64_t maxCells)
        : m_name(name), m_sheet(sheet), m_maxCells(maxCells), m_builder(Encoding::Utf8, m_name)
    {
        m_builder.SetAllClean(true);
    }

    // A cell of the current row: nothing happens for an empty text.
    void Cell(qint64 column, std::string_view text)
    {
        if (text.empty()) {
            return;
        }
        if (column >= kMaxColumns) {
            throw TooManyColumnsError(m_name);
        }
        const auto c = static_cast<std::size_t>(column);
        if (m_cells.size() <= c) {
            m_cells.resize(c + 1);
        }
        m_cells[c].assign(text);
        m_used = std::max(m_used, c + 1);
    }

    // Ends the current row, which stands `repeat` times.
    void EndRow(qint64 repeat = 1)
    {
        repeat = std::clamp<qint64>(repeat, 1, kFar);
        if (m_used == 0) {
            // Empty rows above the header are no part of the table.
            if (m_rows > 0) {
                m_pendingEmpty = std::min(m_pendingEmpty + repeat, kFar);
            }
            return;
        }
        const qint64 rows = m_rows + m_pendingEmpty + repeat;
        const auto width = static_cast<qint64>(std::max(m_width, m_used));
        if (rows > static_cast<qint64>(m_maxCells / static_cast<std::uint64_t>(width))) {
            throw TooBigSheetError(m_name, m_sheet, rows, width, m_maxCells);
        }
        for (; m_pendingEmpty > 0; --m_pendingEmpty) {
            m_builder.AddRecord({});
        }
        m_fields.clear();
        for (std::size_t c = 0; c < m_used; ++c) {
            m_fields.emplace_back(m_cells[c]);
        }
        for (qint64 k = 0; k < repeat; ++k) {
            m_builder.AddRecord(m_fields);
        }
        for (std::size_t c = 0; c < m_used; ++c) {
            m_cells[c].clear();
        }
        m_rows = rows;
        m_width = std::max(m_width, m_used);
        m_used = 0;
    }

    // Rows that the file leaves out, which are empty.
    void SkipRows(qint64 count)
    {
        if (m_rows > 0 && count > 0) {
            m_pendingEmpty = std::min(m_pendingEmpty + std::min(count, kFar), kFar);
        }
    }

    [[nodiscard]] const QString& Name() const noexcept { return m_name; }

    ImportResult Finish(char separator) { return m_builder.Finish(separator); }

private:
    // More rows than any sheet can have: counts of rows stop here, so that
    // no sum of them overflows whatever a file claims.
    static constexpr qint64 kFar = qint64{1} << 40;

    const QString m_name;
    const QString m_sheet;
    const std::uint64_t m_maxCells;
    TableBuilder m_builder;
    std::vector<std::string> m_cells;
    RecordFields m_fields;
    std::size_t m_used = 0;  // the current row's cells end here
    std::size_t m_width = 0; // the widest row so far
    qint64 m_rows = 0;       // rows added to the table
    qint64 m_pendingEmpty = 0;
};

bool AskProgress(const ImportOptions& options, std::uint64_t done, std::uint64_t total)
{
    return !options.progress ||
           options.progress(static_cast<qint64>(std::min(done, total)), static_cast<qint64>(total));
}

// ---------------------------------------------------------------- Excel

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
    XmlPart part(archive, *entry);
    while (part.Next() != QXmlStreamReader::EndDocument) {
        if (part.Starts(u"Relationship")) {
            relations[part.Attribute(u"Id").toString()] = {
                part.Attribute(u"Type").toString(),
                ResolvePart(FolderOf(path), part.Attribute(u"Target").toString())};
        }
    }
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
    QString main = u"xl/workbook.xml"_s;
    for (const auto& [id, relation] : ReadRelations(archive, u"/"_s)) {
        if (relation.type.endsWith(u"/officeDocument")) {
            main = relation.target;
        }
    }
    const std::map<QString, Relation> relations = ReadRelations(archive, main);
    ExcelWorkbook book;
    for (const auto& [id, relation] : relations) {
        if (relation.type.endsWith(u"/sharedStrings")) {
            book.sharedStrings = relation.target;
        } else if (relation.type.endsWith(u"/styles")) {
            book.styles = relation.target;
        }
    }
    XmlPart part(archive, EntryOf(archive, main));
    while (part.Next() != QXmlStreamReader::EndDocument) {
        if (part.Starts(u"workbookPr")) {
            const QStringView date1904 = part.Attribute(u"date1904");
            book.date1904 = date1904 == u"1" || date1904 == u"true";
        } else if (part.Starts(u"sheet")) {
            // The relation's id is the attribute "id" of the relationships'
            // namespace; "sheetId" is another.
            QString id;
            for (const QXmlStreamAttribute& attribute : part.Xml().attributes()) {
                if (attribute.qualifiedName().contains(u':') &&
                    LocalName(attribute.qualifiedName()) == u"id") {
                    id = attribute.value().toString();
                }
            }
            const auto relation = relations.find(id);
            // Chart sheets and macro sheets hold no cells.
            if (relation != relations.end() && relation->second.type.endsWith(u"/worksheet")) {
                book.sheets.push_back(
                    {part.Attribute(u"name").toString(), relation->second.target});
            }
        }
    }
    return book;
}

// The texts of the shared strings, back to back.
class SharedStrings {
public:
    [[nodiscard]] std::optional<std::string_view> Get(std::string_view index) const
    {
        std::size_t i = 0;
        const auto [end, error] = std::from_chars(index.data(), index.data() + index.size(), i);
        if (error != std::errc() || end != index.data() + index.size() || i >= m_ends.size()) {
            return std::nullopt;
        }
        const std::size_t start = i == 0 ? 0 : m_ends[i - 1];
        return std::string_view(m_text).substr(start, m_ends[i] - start);
    }

    void Read(XmlPart& part)
    {
        while (part.Next() != QXmlStreamReader::EndDocument) {
            if (part.Starts(u"si")) {
                ReadRuns(part, u"si", m_text);
                m_ends.push_back(m_text.size());
            }
        }
        m_text.shrink_to_fit();
        m_ends.shrink_to_fit();
    }

    // The text of a string item (plain, or runs of formatted text) up to the
    // end of `element`; the phonetic guides of East Asian text are not part
    // of it.
    static void ReadRuns(XmlPart& part, QStringView element, std::string& out)
    {
        while (!(part.Next() == QXmlStreamReader::EndElement && part.Name() == element)) {
            if (part.Starts(u"t")) {
                part.AppendText(out);
            } else if (part.Starts(u"rPh")) {
                part.Skip();
            }
        }
    }

private:
    std::string m_text;
    std::vector<std::size_t> m_ends;
};

// The date shape of each cell format ("s" of a cell), by its index.
std::vector<DateShape> ReadCellFormats(XmlPart& part)
{
    std::map<int, QString> codes;
    std::vector<DateShape> shapes;
    bool inCellFormats = false;
    while (part.Next() != QXmlStreamReader::EndDocument) {
        if (part.Starts(u"numFmt")) {
            codes[part.Attribute(u"numFmtId").toInt()] = part.Attribute(u"formatCode").toString();
        } else if (part.Starts(u"cellXfs")) {
            inCellFormats = true;
        } else if (part.Ends(u"cellXfs")) {
            inCellFormats = false;
        } else if (inCellFormats && part.Starts(u"xf")) {
            const int id = part.Attribute(u"numFmtId").toInt();
            const auto code = codes.find(id);
            shapes.push_back(code != codes.end() ? FormatCodeDateShape(code->second)
                                                 : BuiltInDateShape(id));
        }
    }
    return shapes;
}

// "BC12": column 54 (from 0), row 12; -1 where the reference says nothing.
std::pair<qint64, qint64> CellReference(QStringView reference)
{
    qint64 column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i].isLetter(); ++i) {
        const char16_t c = reference[i].toUpper().unicode();
        if (c < u'A' || c > u'Z') {
            return {-1, -1};
        }
        column = std::min<qint64>(column * 26 + (c - u'A' + 1), qint64{1} << 40);
    }
    bool ok = false;
    const qint64 row = reference.mid(i).toLongLong(&ok);
    return {column - 1, ok ? row : -1};
}

// The cell's text; nothing when it names a shared string that is not there.
std::optional<std::string> ExcelCellText(XmlPart& part, const SharedStrings& strings,
                                         const std::vector<DateShape>& formats, bool date1904)
{
    const QXmlStreamAttributes attributes = part.Xml().attributes();
    const QStringView type = AttributeOf(attributes, u"t");
    const qint64 style = AttributeOf(attributes, u"s").toLongLong();
    std::string value;
    std::string inlineText;
    bool hasValue = false;
    bool hasInline = false;
    while (!(part.Next() == QXmlStreamReader::EndElement && part.Name() == u"c")) {
        if (part.Starts(u"v")) {
            part.AppendText(value);
            hasValue = true;
        } else if (part.Starts(u"is")) {
            SharedStrings::ReadRuns(part, u"is", inlineText);
            hasInline = true;
        } else if (part.Starts(u"f") || part.Starts(u"extLst")) {
            part.Skip(); // a formula stands by its value as last computed
        }
    }
    if (type == u"inlineStr") {
        return inlineText;
    }
    if (!hasValue) {
        return hasInline ? inlineText : std::string();
    }
    if (type == u"s") {
        const std::optional<std::string_view> text = strings.Get(value);
        if (!text) {
            return std::nullopt;
        }
        return std::string(*text);
    }
    if (type == u"b") {
        return value == "1" ? "WAHR" : "FALSCH";
    }
    if (type == u"str" || type == u"e") {
        return value; // the text of a formula, an error ("#DIV/0!")
    }
    if (type == u"d") {
        return IsoDateText(value);
    }
    if (style > 0 && static_cast<std::size_t>(style) < formats.size() &&
        formats[static_cast<std::size_t>(style)].any()) {
        return SerialDateText(value, date1904, formats[static_cast<std::size_t>(style)]);
    }
    return NumberText(value);
}

std::optional<ImportResult> ImportExcelSheet(ZipArchive& archive, int index,
                                             const ImportOptions& options)
{
    const ExcelWorkbook book = ReadExcelWorkbook(archive);
    const ExcelSheet& sheet = book.sheets.at(static_cast<std::size_t>(index));
    SharedStrings strings;
    if (const ZipEntry* entry =
            book.sharedStrings.isEmpty() ? nullptr : archive.Find(book.sharedStrings)) {
        XmlPart part(archive, *entry);
        strings.Read(part);
    }
    std::vector<DateShape> formats;
    if (const ZipEntry* entry = book.styles.isEmpty() ? nullptr : archive.Find(book.styles)) {
        XmlPart part(archive, *entry);
        formats = ReadCellFormats(part);
    }
    const ZipEntry& entry = EntryOf(archive, sheet.path);
    SheetRows rows(archive.Name(), sheet.name, MaxSheetCells(options.unpackLimit));
    XmlPart part(archive, entry);
    qint64 lastRow = 0;
    qint64 column = -1;
    qint64 rowsRead = 0;
    while (part.Next() != QXmlStreamReader::EndDocument) {
        if (part.Starts(u"row")) {
            bool ok = false;
            // Beyond any sheet, a row number only has to stay countable.
            const qint64 row = std::min(part.Attribute(u"r").toLongLong(&ok), qint64{1} << 40);
            if (ok && row > lastRow + 1) {
                rows.SkipRows(row - lastRow - 1);
            }
            lastRow = ok && row > lastRow ? row : std::min(lastRow + 1, qint64{1} << 40);
            column = -1;
        } else if (part.Ends(u"row")) {
            rows.EndRow();
            if (++rowsRead % kProgressEvery == 0 &&
                !AskProgress(options, part.ReadSoFar(), entry.size)) {
                return std::nullopt;
            }
        } else if (part.Starts(u"c")) {
            const qint64 at = CellReference(part.Attribute(u"r")).first;
            column = at >= 0 ? at : column + 1;
            const std::optional<std::string> text =
                ExcelCellText(part, strings, formats, book.date1904);
            if (!text) {
                throw DamagedFileError(
                    archive.Name(),
                    u"\"%1\": Zeile %2 verweist auf einen Text, den es nicht gibt"_s.arg(
                        entry.name, QString::number(lastRow)));
            }
            rows.Cell(column, *text);
        }
    }
    if (!AskProgress(options, entry.size, entry.size)) {
        return std::nullopt;
    }
    return rows.Finish(options.separator);
}

// ---------------------------------------------------------------- OpenDocument

// A count of repeated rows or cells; past any sheet it only has to stay
// countable.
qint64 Repeat(QStringView text)
{
    bool ok = false;
    const qint64 count = text.toLongLong(&ok);
    return ok && count > 0 ? std::min(count, qint64{1} << 40) : 1;
}

// The text of the paragraph just started (text:p or text:h), up to its end.
void ReadParagraph(XmlPart& part, std::string& out)
{
    for (int depth = 1; depth > 0;) {
        const QXmlStreamReader::TokenType token = part.Next();
        if (token == QXmlStreamReader::Characters) {
            AppendWorkbookText(part.Xml().text(), out);
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::StartElement) {
            const QStringView name = part.Name();
            if (name == u"s") {
                out.append(static_cast<std::size_t>(
                               std::min<qint64>(Repeat(part.Attribute(u"c")), qint64{1} << 16)),
                           ' ');
                part.Skip();
            } else if (name == u"tab") {
                out += '\t';
                part.Skip();
            } else if (name == u"line-break") {
                out += '\n';
                part.Skip();
            } else if (name == u"annotation" || name == u"note") {
                part.Skip();
            } else {
                ++depth; // a span, a link: their text counts
            }
        }
    }
}

std::string OdsCellText(XmlPart& part)
{
    const QXmlStreamAttributes attributes = part.Xml().attributes();
    const auto value = [&attributes](QStringView name) { return AttributeOf(attributes, name); };
    const QStringView type = value(u"value-type");
    std::string paragraphs;
    bool first = true;
    for (int depth = 1; depth > 0;) {
        const QXmlStreamReader::TokenType token = part.Next();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::StartElement) {
            if (part.Name() == u"p" || part.Name() == u"h") {
                if (!first) {
                    paragraphs += '\n';
                }
                first = false;
                ReadParagraph(part, paragraphs);
            } else {
                part.Skip(); // a comment, a shape, a detective mark
            }
        }
    }
    const auto utf8 = [](QStringView text) {
        std::string out;
        AppendWorkbookText(text, out);
        return out;
    };
    if (type == u"float" || type == u"percentage" || type == u"currency") {
        return NumberText(utf8(value(u"value")));
    }
    if (type == u"date") {
        return IsoDateText(utf8(value(u"date-value")));
    }
    if (type == u"time") {
        return DurationText(utf8(value(u"time-value")));
    }
    if (type == u"boolean") {
        return value(u"boolean-value") == u"true" ? "WAHR" : "FALSCH";
    }
    if (type == u"string" && !value(u"string-value").isNull()) {
        return utf8(value(u"string-value"));
    }
    return paragraphs;
}

// Reads content.xml to the start of the spreadsheet's tables; calls
// onTable(name) at the start of each, which reads or skips it.
template <class OnTable> void ForEachOdsTable(XmlPart& part, OnTable&& onTable)
{
    while (part.Next() != QXmlStreamReader::EndDocument) {
        if (part.Starts(u"spreadsheet")) {
            while (
                !(part.Next() == QXmlStreamReader::EndElement && part.Name() == u"spreadsheet")) {
                if (part.Xml().tokenType() != QXmlStreamReader::StartElement) {
                    continue;
                }
                if (part.Name() == u"table") {
                    if (!onTable(part.Attribute(u"name").toString())) {
                        return;
                    }
                } else {
                    part.Skip();
                }
            }
        }
    }
}

// The rows of the table just started, up to its end. False when cancelled.
bool ReadOdsTable(XmlPart& part, SheetRows& rows, const ImportOptions& options, std::uint64_t total)
{
    qint64 rowsRead = 0;
    for (int depth = 1; depth > 0;) {
        const QXmlStreamReader::TokenType token = part.Next();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement) {
            continue;
        }
        const QStringView name = part.Name();
        if (name == u"table-header-rows" || name == u"table-row-group" || name == u"table-rows") {
            ++depth; // rows inside
        } else if (name == u"table-row") {
            const qint64 repeat = Repeat(part.Attribute(u"number-rows-repeated"));
            qint64 column = 0;
            while (!(part.Next() == QXmlStreamReader::EndElement && part.Name() == u"table-row")) {
                if (part.Xml().tokenType() != QXmlStreamReader::StartElement) {
                    continue;
                }
                const bool covered = part.Name() == u"covered-table-cell";
                if (!covered && part.Name() != u"table-cell") {
                    part.Skip();
                    continue;
                }
                const qint64 columns = Repeat(part.Attribute(u"number-columns-repeated"));
                std::string text = OdsCellText(part);
                if (covered) {
                    text.clear(); // merged into the cell before it
                }
                if (!text.empty() && column + columns > kMaxColumns) {
                    throw TooManyColumnsError(rows.Name());
                }
                for (qint64 k = 0; !text.empty() && k < columns; ++k) {
                    rows.Cell(column + k, text);
                }
                column = std::min<qint64>(column + columns, qint64{1} << 40);
            }
            rows.EndRow(repeat);
            if (++rowsRead % kProgressEvery == 0 &&
                !AskProgress(options, part.ReadSoFar(), total)) {
                return false;
            }
        } else {
            part.Skip(); // columns, shapes, named ranges
        }
    }
    return true;
}

} // namespace

std::uint64_t MaxSheetCells(std::uint64_t unpackLimit)
{
    // A stored cell costs its text and a few bytes beside; a budget of 16
    // bytes of the limit (32 of the memory) a cell keeps a sheet well inside
    // the memory.
    return std::max<std::uint64_t>((unpackLimit == 0 ? UnpackLimit() : unpackLimit) / 16, 4096);
}

WorkbookKind KindOfWorkbook(ZipArchive& archive)
{
    if (archive.Find(u"xl/workbook.bin"_s) != nullptr) {
        return WorkbookKind::ExcelBinary;
    }
    if (archive.Find(u"[Content_Types].xml"_s) != nullptr &&
        archive.Find(u"xl/workbook.xml"_s) != nullptr) {
        return WorkbookKind::Excel;
    }
    if (const ZipEntry* mimetype = archive.Find(u"mimetype"_s);
        mimetype != nullptr && mimetype->size < 200) {
        archive.Open(*mimetype);
        char bytes[200];
        const std::size_t got = archive.Read(bytes, sizeof bytes);
        archive.Close(false);
        if (std::string_view(bytes, got) == "application/vnd.oasis.opendocument.spreadsheet" ||
            std::string_view(bytes, got) ==
                "application/vnd.oasis.opendocument.spreadsheet-template") {
            return WorkbookKind::OpenDocument;
        }
    }
    return WorkbookKind::None;
}

bool HasSeveralSheets(ZipArchive& archive, WorkbookKind kind)
{
    if (kind == WorkbookKind::OpenDocument) {
        if (const ZipEntry* meta = archive.Find(u"meta.xml"_s)) {
            XmlPart part(archive, *meta);
            while (part.Next() != QXmlStreamReader::EndDocument) {
                if (part.Starts(u"document-statistic")) {
                    bool ok = false;
                    const int tables = part.Attribute(u"table-count").toInt(&ok);
                    if (ok) {
                        return tables > 1;
                    }
                    break;
                }
            }
        }
    }
    return WorkbookSheets(archive, kind).size() > 1;
}

QStringList WorkbookSheets(ZipArchive& archive, WorkbookKind kind)
{
    QStringList names;
    if (kind == WorkbookKind::Excel) {
        for (const ExcelSheet& sheet : ReadExcelWorkbook(archive).sheets) {
            names += sheet.name;
        }
    } else if (kind == WorkbookKind::OpenDocument) {
        XmlPart part(archive, EntryOf(archive, u"content.xml"_s));
        ForEachOdsTable(part, [&](const QString& name) {
            names += name;
            part.Skip();
            return true;
        });
    }
    if (names.isEmpty()) {
        throw DamagedFileError(archive.Name(), u"die Arbeitsmappe hat kein Tabellenblatt"_s);
    }
    return names;
}

std::optional<ImportResult> ImportWorkbookSheet(ZipArchive& archive, WorkbookKind kind, int sheet,
                                                const ImportOptions& options)
{
    if (kind == WorkbookKind::Excel) {
        return ImportExcelSheet(archive, sheet, options);
    }
    const ZipEntry& entry = EntryOf(archive, u"content.xml"_s);
    XmlPart part(archive, entry);
    std::optional<SheetRows> rows;
    bool complete = true;
    int index = 0;
    ForEachOdsTable(part, [&](const QString& name) {
        if (index++ != sheet) {
            part.Skip();
            return true;
        }
        rows.emplace(archive.Name(), name, MaxSheetCells(options.unpackLimit));
        complete = ReadOdsTable(part, *rows, options, entry.size);
        return false;
    });
    if (!rows) {
        throw DamagedFileError(archive.Name(), u"das Tabellenblatt fehlt"_s);
    }
    if (!complete || !AskProgress(options, entry.size, entry.size)) {
        return std::nullopt;
    }
    return rows->Finish(options.separator);
}

} // namespace tabulon
