#include "csv/ods_workbook.h"

#include "csv/sheet_cells.h"
#include "csv/workbook.h"
#include "csv/workbook_xml.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>

using namespace Qt::Literals::StringLiterals;

namespace tabulon::workbook {

namespace {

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

std::optional<int> OdsSheetCount(ZipArchive& archive)
{
    if (const ZipEntry* meta = archive.Find(u"meta.xml"_s)) {
        XmlPart part(archive, *meta);
        while (part.Next() != QXmlStreamReader::EndDocument) {
            if (part.Starts(u"document-statistic")) {
                bool ok = false;
                const int tables = part.Attribute(u"table-count").toInt(&ok);
                if (ok) {
                    return tables;
                }
                break;
            }
        }
    }
    return std::nullopt;
}

QStringList OdsSheetNames(ZipArchive& archive)
{
    QStringList names;
    XmlPart part(archive, EntryOf(archive, u"content.xml"_s));
    ForEachOdsTable(part, [&](const QString& name) {
        names += name;
        part.Skip();
        return true;
    });
    return names;
}

std::optional<ImportResult> ImportOdsSheet(ZipArchive& archive, int index,
                                           const ImportOptions& options)
{
    const ZipEntry& entry = EntryOf(archive, u"content.xml"_s);
    XmlPart part(archive, entry);
    std::optional<SheetRows> rows;
    bool complete = true;
    int at = 0;
    ForEachOdsTable(part, [&](const QString& name) {
        if (at++ != index) {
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

} // namespace tabulon::workbook
