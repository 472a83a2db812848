#include "csv/ods_workbook.h"

#include "csv/sheet_cells.h"
#include "csv/sheet_xml.h"
#include "csv/workbook.h"
#include "csv/workbook_xml.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tabulon::workbook {

namespace {

// A count of repeated rows or cells; past any sheet it only has to stay
// countable.
qint64 Repeat(const char* text)
{
    const std::optional<qint64> count = AttributeNumber(text);
    return count && *count > 0 ? std::min(*count, qint64{1} << 40) : 1;
}

// Where a reading stands among the spreadsheet's tables: the tables are the
// children of office:spreadsheet; the chosen one is the first whose name is
// the one asked for (in any case; sheet names differ in more than case), or
// the first of all when none is asked for.
class TablePosition {
public:
    explicit TablePosition(const QString& wanted, bool choose = true)
        : m_wanted(wanted), m_choose(choose)
    {
    }

    // A start tag; true when it begins the chosen table.
    bool Start(std::string_view local, const char* const* attributes)
    {
        if (m_skip > 0) {
            ++m_skip;
            return false;
        }
        if (!m_inSpreadsheet) {
            m_inSpreadsheet = local == "spreadsheet";
            return false;
        }
        if (local != "table") {
            m_skip = 1; // named ranges, database ranges
            return false;
        }
        const char* name = AttributeNamed(attributes, "name");
        names += QString::fromUtf8(name != nullptr ? name : "");
        m_skip = 1; // its content is read or passed by the caller
        if (m_choose && !m_chosen &&
            (m_wanted.isEmpty() ? names.size() == 1
                                : names.back().compare(m_wanted, Qt::CaseInsensitive) == 0)) {
            m_chosen = true;
            sheet = names.back();
            return true;
        }
        return false;
    }
    void End(std::string_view local)
    {
        if (m_skip > 0) {
            --m_skip;
        } else if (m_inSpreadsheet && local == "spreadsheet") {
            m_inSpreadsheet = false;
        }
    }
    [[nodiscard]] bool InTable() const noexcept { return m_skip > 0; }
    // Whether the start tag just told began an element passed by: a table
    // not chosen, or what else the spreadsheet holds.
    [[nodiscard]] bool JustPassing() const noexcept { return m_skip == 1; }

    QStringList names; // of the tables so far
    QString sheet;     // the chosen one's

private:
    const QString m_wanted;
    const bool m_choose;
    int m_skip = 0;
    bool m_inSpreadsheet = false;
    bool m_chosen = false;
};

struct OdsCell {
    qint64 column = 0;
    qint64 columns = 1;
    std::size_t start = 0; // its text in the stretch's texts
    std::size_t size = 0;
};

struct OdsRow {
    qint64 repeat = 1;
    std::size_t cellsEnd = 0;
};

// The rows of one stretch of the chosen table: repeated rows and cells, a
// cell's paragraphs joined by line breaks, covered cells empty.
class OdsStretch : public RowStretch {
public:
    // `position`: for a stretch that reads from the part's start, where the
    // chosen table is; otherwise the stretch begins at one of its rows.
    OdsStretch(SheetRows& rows, std::unique_ptr<TablePosition> position)
        : m_rows(rows), m_position(std::move(position)), m_inTable(!m_position)
    {
    }

    void Start(std::string_view name, const char* const* attributes) override
    {
        const std::string_view local = LocalPart(name);
        if (m_skip > 0) {
            ++m_skip;
        } else if (!m_inTable) {
            if (!m_done && m_position->Start(local, attributes)) {
                m_inTable = true;
            }
        } else if (m_inCell) {
            CellStart(local, attributes);
        } else if (m_inRow) {
            const bool covered = local == "covered-table-cell";
            if (covered || local == "table-cell") {
                StartCell(covered, attributes);
            } else {
                m_skip = 1;
            }
        } else if (local == "table-row") {
            m_inRow = true;
            m_repeat = Repeat(AttributeNamed(attributes, "number-rows-repeated"));
            m_column = 0;
        } else if (local == "table-header-rows" || local == "table-row-group" ||
                   local == "table-rows") {
            ++m_groups; // rows inside
        } else {
            m_skip = 1; // columns, shapes, named ranges
        }
    }

    void End(std::string_view name) override
    {
        const std::string_view local = LocalPart(name);
        if (m_skip > 0) {
            --m_skip;
        } else if (!m_inTable) {
            if (m_position) {
                m_position->End(local);
            }
        } else if (m_inCell) {
            CellEnd(local);
        } else if (m_inRow) {
            if (local == "table-row") {
                m_list.push_back({m_repeat, m_cells.size()});
                m_inRow = false;
            }
        } else if (m_groups > 0) {
            --m_groups;
        } else if (local == "table") {
            m_inTable = false; // the chosen table ends
            m_done = true;
        }
    }

    void Text(std::string_view text) override
    {
        if (m_paragraph > 0 && m_skip == 0) {
            m_text.append(text);
        }
    }

    [[nodiscard]] bool Done() const override { return m_done; }

    void Deliver() override
    {
        std::size_t cell = 0;
        for (const OdsRow& row : m_list) {
            for (; cell < row.cellsEnd; ++cell) {
                const OdsCell& c = m_cells[cell];
                if (c.column + c.columns > kMaxColumns) {
                    throw TooManyColumnsError(m_rows.Name());
                }
                const std::string_view text = std::string_view(m_text).substr(c.start, c.size);
                for (qint64 k = 0; k < c.columns; ++k) {
                    m_rows.Cell(c.column + k, text);
                }
            }
            m_rows.EndRow(row.repeat);
        }
        // The cells of a row not yet ended stay, their texts moved to the
        // front.
        m_list.clear();
        m_cells.erase(m_cells.begin(), m_cells.begin() + static_cast<std::ptrdiff_t>(cell));
        const std::size_t keep =
            m_cells.empty() ? (m_inCell ? m_cellStart : m_text.size()) : m_cells.front().start;
        m_text.erase(0, keep);
        for (OdsCell& c : m_cells) {
            c.start -= keep;
        }
        m_cellStart -= std::min(m_cellStart, keep);
    }

private:
    void StartCell(bool covered, const char* const* attributes)
    {
        m_inCell = true;
        m_covered = covered;
        m_columns = Repeat(AttributeNamed(attributes, "number-columns-repeated"));
        m_type.clear();
        m_number.clear();
        m_date.clear();
        m_time.clear();
        m_boolean.clear();
        m_hasString = false;
        for (; attributes[0] != nullptr; attributes += 2) {
            const std::string_view local = LocalPart(attributes[0]);
            if (local == "value-type") {
                m_type = attributes[1];
            } else if (local == "string-value") {
                m_string = attributes[1];
                m_hasString = true;
            } else if (local == "value") {
                m_number = attributes[1];
            } else if (local == "date-value") {
                m_date = attributes[1];
            } else if (local == "time-value") {
                m_time = attributes[1];
            } else if (local == "boolean-value") {
                m_boolean = attributes[1];
            }
        }
        m_cellStart = m_text.size();
        m_firstParagraph = true;
        m_paragraph = 0;
    }

    void CellStart(std::string_view local, const char* const* attributes)
    {
        if (m_paragraph == 0) {
            if (local == "p" || local == "h") {
                if (!m_firstParagraph) {
                    m_text += '\n';
                }
                m_firstParagraph = false;
                m_paragraph = 1;
            } else {
                m_skip = 1; // a comment, a shape, a detective mark
            }
        } else if (local == "s") {
            m_text.append(static_cast<std::size_t>(std::min<qint64>(
                              Repeat(AttributeNamed(attributes, "c")), qint64{1} << 16)),
                          ' ');
            m_skip = 1;
        } else if (local == "tab") {
            m_text += '\t';
            m_skip = 1;
        } else if (local == "line-break") {
            m_text += '\n';
            m_skip = 1;
        } else if (local == "annotation" || local == "note") {
            m_skip = 1;
        } else {
            ++m_paragraph; // a span, a link: their text counts
        }
    }

    void CellEnd(std::string_view local)
    {
        if (m_paragraph > 0) {
            --m_paragraph;
            return;
        }
        if (local != "table-cell" && local != "covered-table-cell") {
            return;
        }
        m_inCell = false;
        // What the cell's value gives, in place of its paragraphs.
        std::string value;
        bool byValue = true;
        if (m_type == "float" || m_type == "percentage" || m_type == "currency") {
            value = NumberText(m_number);
        } else if (m_type == "date") {
            value = IsoDateText(m_date);
        } else if (m_type == "time") {
            value = DurationText(m_time);
        } else if (m_type == "boolean") {
            value = m_boolean == "true" ? "WAHR" : "FALSCH";
        } else if (m_type == "string" && m_hasString) {
            value = m_string;
        } else {
            byValue = false;
        }
        if (byValue) {
            m_text.resize(m_cellStart);
            m_text += value;
        }
        const std::size_t size = m_text.size() - m_cellStart;
        if (m_covered || size == 0) {
            m_text.resize(m_cellStart); // a covered cell is merged into the one before it
        } else {
            m_cells.push_back({m_column, m_columns, m_cellStart, size});
        }
        m_column = std::min<qint64>(m_column + m_columns, qint64{1} << 40);
    }

    SheetRows& m_rows;
    std::unique_ptr<TablePosition> m_position;
    std::vector<OdsCell> m_cells;
    std::vector<OdsRow> m_list;
    std::string m_text;
    // The element being read.
    std::string m_type;
    std::string m_number;
    std::string m_date;
    std::string m_time;
    std::string m_boolean;
    std::string m_string;
    std::size_t m_cellStart = 0;
    qint64 m_repeat = 1;
    qint64 m_column = 0;
    qint64 m_columns = 1;
    int m_skip = 0;
    int m_groups = 0;
    int m_paragraph = 0; // inside a paragraph, and how deep
    bool m_inTable = false;
    bool m_inRow = false;
    bool m_inCell = false;
    bool m_covered = false;
    bool m_hasString = false;
    bool m_firstParagraph = true;
    bool m_done = false;
};

} // namespace

std::optional<int> OdsSheetCount(ZipArchive& archive)
{
    std::optional<int> tables;
    if (const ZipEntry* meta = archive.Find(u"meta.xml"_s)) {
        ForEachStartTag(archive, *meta, [&](std::string_view local, const char* const* attributes) {
            if (local != "document-statistic") {
                return true;
            }
            bool ok = false;
            const char* count = AttributeNamed(attributes, "table-count");
            const int value = QByteArrayView(count != nullptr ? count : "").toInt(&ok);
            if (ok) {
                tables = value;
            }
            return false;
        });
    }
    return tables;
}

QStringList OdsSheetNames(ZipArchive& archive)
{
    // The tables' start tags are read, their content passed over.
    TablePosition position(QString(), false);
    RowReading reading;
    reading.isFirstRow = [&](std::string_view name, const char* const* attributes) {
        (void)position.Start(LocalPart(name), attributes);
        return false;
    };
    reading.mayPass = [&](std::string_view, const char* const*) { return position.JustPassing(); };
    reading.endsRows = [&](std::string_view name) {
        position.End(LocalPart(name));
        return false;
    };
    reading.newStretch = [](bool) -> std::unique_ptr<RowStretch> { return nullptr; };
    (void)ReadRowsSideBySide(archive, EntryOf(archive, u"content.xml"_s), reading, {});
    return position.names;
}

std::optional<ImportResult> ImportOdsSheet(ZipArchive& archive, const QString& sheet,
                                           const ImportOptions& options)
{
    const ZipEntry& entry = EntryOf(archive, u"content.xml"_s);
    // The finder's own idea of where the chosen table is; it tells the
    // table's name and, when there is none such, the names there are.
    TablePosition position(sheet);
    bool inChosen = false;
    int groups = 0; // groups of rows open in the chosen table
    int skip = 0;   // inside an element of the table that holds no rows
    std::optional<SheetRows> rows;
    RowReading reading;
    reading.isFirstRow = [&](std::string_view name, const char* const* attributes) {
        const std::string_view local = LocalPart(name);
        if (!inChosen) {
            if (position.Start(local, attributes)) {
                inChosen = true;
                rows.emplace(archive.Name(), position.sheet, MaxSheetCells(options.unpackLimit));
            }
            return false;
        }
        if (skip > 0) {
            ++skip;
        } else if (local == "table-row") {
            return true;
        } else if (local == "table-header-rows" || local == "table-row-group" ||
                   local == "table-rows") {
            ++groups; // rows inside
        } else {
            skip = 1; // columns, shapes, named ranges
        }
        return false;
    };
    // The tables before the chosen one are passed over unread.
    reading.mayPass = [&](std::string_view, const char* const*) {
        return !inChosen && position.JustPassing();
    };
    reading.endsRows = [&](std::string_view name) {
        const std::string_view local = LocalPart(name);
        if (!inChosen) {
            position.End(local);
            return false;
        }
        if (skip > 0) {
            --skip;
            return false;
        }
        if (groups > 0) {
            --groups;
            return false;
        }
        return local == "table"; // the chosen table ends without a row
    };
    reading.newStretch = [&](bool fromStart) -> std::unique_ptr<RowStretch> {
        return std::make_unique<OdsStretch>(
            *rows, fromStart ? std::make_unique<TablePosition>(sheet) : nullptr);
    };
    // The table's rows are read by the stretches; the SheetRows exist once
    // the finder has met the table (for another encoding than UTF-8: at the
    // first row, which the finder also meets).
    if (!ReadRowsSideBySide(archive, entry, reading, options)) {
        return std::nullopt;
    }
    if (!rows) {
        if (position.names.isEmpty()) {
            throw DamagedFileError(archive.Name(), u"die Arbeitsmappe hat kein Tabellenblatt"_s);
        }
        throw NoSuchSheetError(archive.Name(), sheet, position.names);
    }
    if (!AskProgress(options, entry.size, entry.size)) {
        return std::nullopt;
    }
    return rows->Finish(options.separator);
}

} // namespace tabulon::workbook
