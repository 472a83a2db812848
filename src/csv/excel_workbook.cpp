#include "csv/excel_workbook.h"

#include "csv/sheet_cells.h"
#include "csv/workbook.h"
#include "csv/workbook_xml.h"

#include <QDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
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
        if (value.empty()) {
            return std::string(); // "<v/>": spreadsheets show an empty cell
        }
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
        XmlPart part(archive, *types);
        while (part.Next() != QXmlStreamReader::EndDocument) {
            if (part.Starts(u"Override")) {
                const QStringView type = part.Attribute(u"ContentType");
                const QString name = ResolvePart(QString(), part.Attribute(u"PartName").toString());
                if ((type.endsWith(u".main+xml") || type.endsWith(u".binary.macroEnabled.main")) &&
                    (type.contains(u"spreadsheetml") || type.contains(u"ms-excel")) &&
                    archive.Find(name)) {
                    return name;
                }
            }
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
} // namespace tabulon::workbook
