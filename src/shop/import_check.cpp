#include "shop/import_check.h"

#include "columns/image_address.h"
#include "csv/header_numbers.h"
#include "model/ascii_text.h"
#include "model/grid.h"
#include "model/integer_text.h"
#include "model/parallel.h"

#include <QStringList>
#include <algorithm>
#include <functional>
#include <limits>
#include <string_view>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

enum class Kind {
    Price,
    Image,
    EmptyName,
    DuplicateSku,
    NoExternalUrl,
    HeaderRow,
    LongLevel,
    LineBreak,
    Formula,
    ImageIsLink,
};
constexpr int kKindCount = static_cast<int>(Kind::ImageIsLink) + 1;

// The longest category name WooCommerce stores.
constexpr int kLongestLevel = 200;
// Rows one item of the parallel check covers.
constexpr int kRowsPerItem = 16 * TextColumn::kBlockRows;

Finding::Severity SeverityOf(Kind kind)
{
    return kind <= Kind::NoExternalUrl ? Finding::Severity::Error : Finding::Severity::Warning;
}

// How the finding that counts the rest names them: "und 5 weitere Preise ...".
QString PluralOf(Kind kind)
{
    switch (kind) {
    case Kind::Price:
        return u"Preise ohne Dezimalpunkt"_s;
    case Kind::Image:
        return u"Bilder ohne gültige Adresse"_s;
    case Kind::EmptyName:
        return u"leere Produktnamen"_s;
    case Kind::DuplicateSku:
        return u"doppelte Artikelnummern"_s;
    case Kind::NoExternalUrl:
        return u"externe Produkte ohne Produktlink"_s;
    case Kind::HeaderRow:
        return u"Zeilen gleich der Überschriftenzeile"_s;
    case Kind::LongLevel:
        return u"zu lange Kategorie-Ebenen"_s;
    case Kind::LineBreak:
        return u"Zeilenumbrüche"_s;
    case Kind::Formula:
        return u"Texte, die wie eine Formel beginnen"_s;
    case Kind::ImageIsLink:
        return u"Bilder gleich dem Produktlink"_s;
    }
    return {};
}

} // namespace

namespace {

// A cell beginning with this may begin with a formula's sign once trimmed.
bool MayStartFormula(char ch)
{
    return ch == '=' || ch == '+' || ch == '-' || ch == '@' || ch == ' ' || ch == '\t' ||
           ch == '\r' || ch == '\n';
}

bool IsDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

// "1299.90", "12", "0.5": what the importer takes as a price.
bool IsDotDecimal(std::string_view text)
{
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view("0") : text.substr(dot + 1);
    return !whole.empty() && !fraction.empty() && std::ranges::all_of(whole, IsDigit) &&
           std::ranges::all_of(fraction, IsDigit);
}

// "-5", "+3,5", "-1.299,90": a signed number, which a spreadsheet reads as one.
bool IsSignedNumber(std::string_view text)
{
    const std::string_view rest = text.substr(1);
    return !rest.empty() && std::ranges::any_of(rest, IsDigit) &&
           std::ranges::all_of(rest, [](char ch) { return IsDigit(ch) || ch == '.' || ch == ','; });
}

bool EqualsNoCase(std::string_view text, std::string_view lower)
{
    return text.size() == lower.size() && StartsWithNoCase(text, lower);
}

qsizetype CharacterCount(std::string_view utf8)
{
    return std::ranges::count_if(utf8, [](char ch) { return (ch & 0xC0) != 0x80; });
}

// Calls `visit(part)` for each part of `text` between the separators ("|",
// and ">" with `andGreater`). A loop of its own: find_first_of asks memchr
// once a byte.
template <class Visit> void ForEachPart(std::string_view text, bool andGreater, Visit&& visit)
{
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '|' || (andGreater && text[i] == '>')) {
            visit(text.substr(from, i - from));
            from = i + 1;
        }
    }
    visit(text.substr(from));
}

bool HoldsLineBreak(std::string_view text)
{
    return std::ranges::any_of(text, [](char ch) { return ch == '\n' || ch == '\r'; });
}

// The findings of part of the table: of each kind and column the first
// kKeptFindings, and how many there were.
class Findings {
public:
    explicit Findings(int columns) : m_columns(columns), m_kept(Slots()), m_counts(Slots(), 0) {}

    // `text` makes the finding's text; it is asked only for a kept one.
    template <class Text> void Add(Kind kind, int row, int column, Text&& text)
    {
        const std::size_t slot = Slot(kind, column);
        if (++m_counts[slot] <= kKeptFindings) {
            m_kept[slot].push_back({SeverityOf(kind), row, column, text()});
        }
    }

    // Adds the findings of the rows after these.
    void Append(Findings&& later)
    {
        for (std::size_t slot = 0; slot < m_kept.size(); ++slot) {
            for (Finding& finding : later.m_kept[slot]) {
                if (m_kept[slot].size() < static_cast<std::size_t>(kKeptFindings)) {
                    m_kept[slot].push_back(std::move(finding));
                }
            }
            m_counts[slot] += later.m_counts[slot];
        }
    }

    // Every kept finding and, for each kind and column with more, one that
    // counts the rest; errors first, then by row and column.
    [[nodiscard]] std::vector<Finding> Sorted() const
    {
        std::vector<Finding> all;
        for (std::size_t slot = 0; slot < m_kept.size(); ++slot) {
            all.insert(all.end(), m_kept[slot].begin(), m_kept[slot].end());
            const qint64 rest = m_counts[slot] - static_cast<qint64>(m_kept[slot].size());
            if (rest > 0) {
                const auto kind = static_cast<Kind>(slot / static_cast<std::size_t>(m_columns + 1));
                const int column =
                    static_cast<int>(slot % static_cast<std::size_t>(m_columns + 1)) - 1;
                all.push_back({SeverityOf(kind), -1, column,
                               u"und %1 weitere %2"_s.arg(GroupedNumber(rest), PluralOf(kind)),
                               rest});
            }
        }
        std::ranges::stable_sort(all, [](const Finding& a, const Finding& b) {
            const auto key = [](const Finding& f) {
                return std::make_tuple(
                    f.severity, f.row < 0 ? std::numeric_limits<int>::max() : f.row, f.column);
            };
            return key(a) < key(b);
        });
        return all;
    }

private:
    [[nodiscard]] std::size_t Slots() const
    {
        return static_cast<std::size_t>(kKindCount) * static_cast<std::size_t>(m_columns + 1);
    }
    [[nodiscard]] std::size_t Slot(Kind kind, int column) const
    {
        return static_cast<std::size_t>(kind) * static_cast<std::size_t>(m_columns + 1) +
               static_cast<std::size_t>(column + 1);
    }

    int m_columns;
    std::vector<std::vector<Finding>> m_kept;
    std::vector<qint64> m_counts;
};

class Checker {
public:
    Checker(const Grid& table, const std::vector<Role>& roles, Importer importer)
        : m_table(table), m_roles(static_cast<std::size_t>(table.ColCount()), Role::None),
          m_levelsAtGreater(importer == Importer::WooCommerce)
    {
        std::copy_n(roles.begin(), std::min(roles.size(), m_roles.size()), m_roles.begin());
        const auto url = std::ranges::find(m_roles, Role::ExternalUrl);
        m_urlColumn = url != m_roles.end() ? static_cast<int>(url - m_roles.begin()) : -1;
        for (int c = 0; c < table.ColCount(); ++c) {
            m_header.emplace_back(table.CellUtf8(c, 0));
            m_recordedHeader.push_back(RecordedHeader(table, c).toStdString());
            m_headerHoldsText = m_headerHoldsText || !TrimmedWhitespace(m_header.back()).empty();
        }
    }

    // Checks the data rows of [first, end), column by column in each
    // storage block, where a column's cells lie back to back.
    void CheckRows(int first, int end, Findings& found) const
    {
        const int columns = m_table.ColCount();
        for (int from = std::max(first, 1); from < end;) {
            const int block = from / TextColumn::kBlockRows;
            const int to = std::min(end, (block + 1) * TextColumn::kBlockRows);
            const auto index = [](int row) {
                return static_cast<std::uint32_t>(row % TextColumn::kBlockRows);
            };
            // The product link of each row, for the images and the type.
            const TextColumn::BlockCells links =
                m_table.CellsOfBlock(std::max(m_urlColumn, 0), block);
            const auto linkOf = [&](int row) {
                return m_urlColumn >= 0 ? TrimmedWhitespace(links.Get(index(row)))
                                        : std::string_view();
            };
            for (int c = 0; c < columns; ++c) {
                const TextColumn::BlockCells cells = m_table.CellsOfBlock(c, block);
                const Role role = m_roles[static_cast<std::size_t>(c)];
                const bool readsLink = role == Role::Images || role == Role::Type;
                for (int row = from; row < to; ++row) {
                    CheckCell(row, c, cells.Get(index(row)), readsLink ? linkOf(row) : "", found);
                }
            }
            const TextColumn::BlockCells firstCells = m_table.CellsOfBlock(0, block);
            for (int row = from; row < to; ++row) {
                if (LikeHeader(0, firstCells.Get(index(row))) && RowLikeHeader(block, index(row))) {
                    found.Add(Kind::HeaderRow, row, -1, [] {
                        return u"Zeile gleicht der Überschriftenzeile (der Importer legte sie als Produkt an)"_s;
                    });
                }
            }
            from = to;
        }
    }

    [[nodiscard]] bool HeaderHoldsText() const noexcept { return m_headerHoldsText; }

    // The article numbers that stood in a row before.
    void CheckDuplicateSkus(Findings& found) const
    {
        const auto sku = std::ranges::find(m_roles, Role::Sku);
        if (sku == m_roles.end()) {
            return;
        }
        const int column = static_cast<int>(sku - m_roles.begin());
        ForEachRepeatedKey(m_table, column, [&](int row, int earlier, std::string_view key) {
            found.Add(Kind::DuplicateSku, row, column,
                      [&] { return RepeatedKeyText(key, earlier); });
            return true;
        });
    }

private:
    [[nodiscard]] bool LikeHeader(int column, std::string_view cell) const
    {
        return cell == m_header[static_cast<std::size_t>(column)] ||
               cell == m_recordedHeader[static_cast<std::size_t>(column)];
    }

    [[nodiscard]] bool RowLikeHeader(int block, std::uint32_t i) const
    {
        for (int c = 1; c < m_table.ColCount(); ++c) {
            if (!LikeHeader(c, m_table.CellsOfBlock(c, block).Get(i))) {
                return false;
            }
        }
        return true;
    }

    // `link`: the row's product link, for an image or type cell.
    void CheckCell(int row, int column, std::string_view cell, std::string_view link,
                   Findings& found) const
    {
        const Role role = m_roles[static_cast<std::size_t>(column)];
        if (role == Role::None && (cell.empty() || !MayStartFormula(cell.front()))) {
            return; // most cells of a feed
        }
        const std::string_view value = TrimmedWhitespace(cell);
        CheckFormula(row, column, value, found);
        switch (role) {
        case Role::Name:
            CheckName(row, column, value, found);
            break;
        case Role::RegularPrice:
        case Role::SalePrice:
            CheckPrice(row, column, value, found);
            break;
        case Role::Images:
            CheckImages(row, column, value, link, found);
            break;
        case Role::Type:
            CheckType(row, column, value, link, found);
            break;
        case Role::Categories:
            CheckCategories(row, column, value, found);
            break;
        default:
            break;
        }
        if (ReadOnOneLine(role) && HoldsLineBreak(cell)) {
            found.Add(Kind::LineBreak, row, column, [] {
                return u"Zeilenumbruch in einer Spalte, die der Importer einzeilig liest"_s;
            });
        }
    }

    // A sign alone ("-" for "none") is text to a spreadsheet too.
    static void CheckFormula(int row, int column, std::string_view value, Findings& found)
    {
        if (!value.empty() && (value.front() == '=' || value.front() == '@' ||
                               ((value.front() == '+' || value.front() == '-') &&
                                value.size() > 1 && !IsSignedNumber(value)))) {
            found.Add(Kind::Formula, row, column, [&] {
                return u"%1 beginnt mit \"%2\": eine Tabellenkalkulation liest es als Formel"_s.arg(
                    QuotedCell(value), QChar::fromLatin1(value.front()));
            });
        }
    }

    static void CheckName(int row, int column, std::string_view value, Findings& found)
    {
        if (value.empty()) {
            found.Add(Kind::EmptyName, row, column, [] { return u"Produktname ist leer"_s; });
        }
    }

    static void CheckPrice(int row, int column, std::string_view value, Findings& found)
    {
        if (!value.empty() && !IsDotDecimal(value)) {
            found.Add(Kind::Price, row, column, [&] {
                return u"Preis %1 ist keine Zahl mit Dezimalpunkt (der Importer verwirft ihn)"_s
                    .arg(QuotedCell(value));
            });
        }
    }

    // The first wrong image of a cell is enough to look at it; the product
    // link as a picture means the roles are likely swapped.
    static void CheckImages(int row, int column, std::string_view value, std::string_view link,
                            Findings& found)
    {
        bool reported = false;
        bool linked = false;
        ForEachPart(value, false, [&](std::string_view part) {
            const std::string_view image = TrimmedWhitespace(part);
            if (!linked && !link.empty() && image == link) {
                linked = true;
                found.Add(Kind::ImageIsLink, row, column, [&] {
                    return u"Bild %1 ist der Produktlink der Zeile (sind die Rollen vertauscht?)"_s
                        .arg(QuotedCell(link));
                });
            }
            if (image.empty() || reported) {
                return;
            }
            reported = true;
            if (!IsWebAddress(image)) {
                found.Add(Kind::Image, row, column, [&] {
                    return u"Bild %1 ist keine Adresse mit http:// oder https://"_s.arg(
                        QuotedCell(image));
                });
            } else if (JoinsAddressesByComma(image)) {
                // The export writes a comma of an image as %2C: the importer
                // would fetch one address that is none.
                found.Add(Kind::Image, row, column, [&] {
                    return u"Bild %1 sind mehrere Adressen, durch Komma getrennt: der "
                           "Importer nähme sie als eine (\"Clean\" unter \"Bildspalte\" "
                           "trennt sie mit \"|\")"_s.arg(QuotedCell(image));
                });
            } else if (image.find(' ') != std::string_view::npos) {
                found.Add(Kind::Image, row, column, [&] {
                    return u"Bild %1 enthält ein Leerzeichen"_s.arg(QuotedCell(image));
                });
            } else {
                reported = false;
            }
        });
    }

    // An external product's buy button leads to its External URL.
    void CheckType(int row, int column, std::string_view value, std::string_view link,
                   Findings& found) const
    {
        if (EqualsNoCase(value, "external") && link.empty()) {
            found.Add(Kind::NoExternalUrl, row, column, [this] {
                return m_urlColumn >= 0
                           ? u"externes Produkt ohne Produktlink (External URL): sein "
                             "Kaufbutton führte ins Leere"_s
                           : u"externes Produkt, aber keine Spalte hat die Rolle External URL: "
                             "sein Kaufbutton führte ins Leere"_s;
            });
        }
    }

    void CheckCategories(int row, int column, std::string_view value, Findings& found) const
    {
        ForEachPart(value, m_levelsAtGreater, [&](std::string_view level) {
            const qsizetype length = CharacterCount(TrimmedWhitespace(level));
            if (length > kLongestLevel) {
                found.Add(Kind::LongLevel, row, column, [&] {
                    return u"Kategorie-Ebene mit %1 Zeichen (mehr als %2): %3"_s.arg(length)
                        .arg(kLongestLevel)
                        .arg(QuotedCell(TrimmedWhitespace(level)));
                });
            }
        });
    }

    // The roles whose cells the importer reads as one line.
    static bool ReadOnOneLine(Role role)
    {
        return role == Role::Name || role == Role::RegularPrice || role == Role::SalePrice ||
               role == Role::Categories || role == Role::Images || role == Role::Tags;
    }

    const Grid& m_table;
    std::vector<Role> m_roles;
    int m_urlColumn = -1;
    bool m_levelsAtGreater; // WooCommerce reads ">" between levels too
    std::vector<std::string> m_header;
    std::vector<std::string> m_recordedHeader;
    // An empty table (nothing loaded) has nothing to check.
    bool m_headerHoldsText = false;
};

} // namespace

std::optional<std::vector<Finding>> CheckTable(const Grid& table, const ColumnRoles& roles,
                                               Importer importer, const Progress& progress)
{
    const Checker checker(table, roles.roles, importer);
    if (!checker.HeaderHoldsText()) {
        return std::vector<Finding>(); // nothing loaded
    }
    const int rows = table.RowCount();
    // Item 0 looks for article numbers twice, through the whole column, while
    // the other items check the rows.
    const int items = 1 + (rows + kRowsPerItem - 1) / kRowsPerItem;
    std::vector<Findings> parts(static_cast<std::size_t>(items), Findings(table.ColCount()));
    const bool done = ParallelFor(
        items,
        [&](int item) {
            Findings& found = parts[static_cast<std::size_t>(item)];
            if (item == 0) {
                checker.CheckDuplicateSkus(found);
            } else {
                checker.CheckRows((item - 1) * kRowsPerItem, std::min(rows, item * kRowsPerItem),
                                  found);
            }
        },
        progress);
    if (!done) {
        return std::nullopt;
    }
    Findings all(table.ColCount());
    for (Findings& part : parts) {
        all.Append(std::move(part));
    }
    std::vector<Finding> sorted = all.Sorted();
    // Whole columns: before the findings that count rows, after the others.
    const auto counted = std::ranges::find_if(sorted, [](const Finding& f) {
        return f.severity == Finding::Severity::Warning && f.row < 0;
    });
    std::vector<Finding> lost;
    // A column without a header that holds values: no importer maps it (it
    // goes out headed by its number alone), so its values are lost.
    for (int c = 0; c < table.ColCount(); ++c) {
        const bool hasRole = c < static_cast<int>(roles.roles.size()) &&
                             roles.roles[static_cast<std::size_t>(c)] != Role::None;
        if (hasRole || !RecordedHeader(table, c).trimmed().isEmpty()) {
            continue;
        }
        bool holdsValues = false;
        table.ForEachCell(c, [&holdsValues](int row, std::string_view cell) {
            holdsValues = row > 0 && !cell.empty();
            return !holdsValues;
        });
        if (holdsValues) {
            lost.push_back({Finding::Severity::Warning, -1, c,
                            u"hat keine Überschrift: kein Importer ordnet die Spalte zu, ihre "
                            "Werte gingen verloren"_s});
        }
    }
    for (const LostRole& loss : roles.lost) {
        if (loss.column < table.ColCount() && loss.winner < table.ColCount()) {
            lost.push_back(
                {Finding::Severity::Warning, -1, loss.column,
                 u"bekommt keine Rolle: \"%1\" hat schon %2"_s.arg(
                     WooCommerceHeader(loss.role), FindingColumnText(table, loss.winner))});
        }
    }
    sorted.insert(counted, lost.begin(), lost.end());
    return sorted;
}

} // namespace tabulon
