/*
 * Goes through a table's cells by the roles of their columns and lists what the chosen importer
 * would misread, refuse or lose. CheckTable builds one Checker, which keeps its own copy of the
 * roles and headers and is then only read, so parallel items can share it. One item searches whole
 * columns for repeats while the others take a range of rows each, and each item writes to a tally
 * of its own. After the last item the tallies are merged and sorted, and the findings on whole
 * columns are put in their place among them. A cancelled run throws away what it had found.
 */
#include "shop/import_check.h"

#include "columns/category_mapping.h"
#include "columns/image_address.h"
#include "columns/price_text.h"
#include "csv/header_numbers.h"
#include "model/ascii_text.h"
#include "model/grid.h"
#include "model/parallel.h"
#include "shop/finding_tally.h"
#include "shop/stock_status.h"
#include "shop/variant_check.h"

#include <QStringList>
#include <algorithm>
#include <functional>
#include <string_view>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// The longest category name WooCommerce stores.
constexpr int kLongestLevel = 200;
// Rows one item of the parallel check covers.
constexpr int kRowsPerItem = 16 * TextColumn::kBlockRows;

// A cell beginning with this may begin with a formula's sign once trimmed.
bool MayStartFormula(char ch)
{
    // Blanks count because CheckCell asks this of the untrimmed cell: " =A1" shows its sign only
    // after trimming.
    return ch == '=' || ch == '+' || ch == '-' || ch == '@' || ch == ' ' || ch == '\t' ||
           ch == '\r' || ch == '\n';
}

// ASCII digits only, independent of the locale and defined for negative char values, which the
// bytes of UTF-8 text can be.
bool IsDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

// "1299.90", "12", "0.5": what the importer takes as a price.
bool IsDotDecimal(std::string_view text)
{
    // Without a dot, `whole` is the entire text and "0" stands in for the fraction, so "12"
    // passes. "12." and ".5" fail for their empty half, and "1.299.90" fails because the fraction
    // "299.90" still holds a dot.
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
    // `text` must not be empty, or substr throws. The first character is dropped unchecked, so the
    // caller has to know that it is a sign.
    const std::string_view rest = text.substr(1);
    return !rest.empty() && std::ranges::any_of(rest, IsDigit) &&
           std::ranges::all_of(rest, [](char ch) { return IsDigit(ch) || ch == '.' || ch == ','; });
}

// Counts code points by skipping the continuation bytes of UTF-8 (10xxxxxx): "Größe" has 7 bytes
// but 5 characters. The limit on category names is one of characters, so size() would report names
// with umlauts too early.
qsizetype CharacterCount(std::string_view utf8)
{
    return std::ranges::count_if(utf8, [](char ch) { return (ch & 0xC0) != 0x80; });
}

// Calls `visit(part)` for each part of `text` between the separators ("|",
// and ">" with `andGreater`). A loop of its own: find_first_of asks memchr
// once a byte.
template <class Visit> void ForEachPart(std::string_view text, bool andGreater, Visit&& visit)
{
    // `from` is where the current part begins. Empty parts are visited too: "a||b" gives "a", ""
    // and "b", and an empty text gives one empty part, so visitors must cope with those.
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

// The check methods are const or static and write only to the tally they are given, which lets
// several threads use one Checker. It keeps a reference to the table, so the table must outlive it
// and stay unchanged during the check.
class Checker {
public:
    Checker(const Grid& table, const std::vector<Role>& roles, Importer importer)
        : m_table(table), m_roles(static_cast<std::size_t>(table.ColCount()), Role::None),
          m_levelsAtGreater(importer == Importer::WooCommerce),
          m_woo(importer == Importer::WooCommerce)
    {
        // m_roles has one entry per column of the table, whatever the length of `roles`: missing
        // entries stay Role::None and surplus ones are dropped. The other methods can therefore
        // index it by any column without a test.
        std::copy_n(roles.begin(), std::min(roles.size(), m_roles.size()), m_roles.begin());
        const auto url = std::ranges::find(m_roles, Role::ExternalUrl);
        // The first column with the role counts; -1 means that there is none.
        m_urlColumn = url != m_roles.end() ? static_cast<int>(url - m_roles.begin()) : -1;
        for (int c = 0; c < table.ColCount(); ++c) {
            m_header.emplace_back(table.CellUtf8(c, 0));
            // The recorded header can differ from the text in row 0, so both are kept: a data row
            // may repeat either.
            m_recordedHeader.push_back(RecordedHeader(table, c).toStdString());
            m_headerHoldsText = m_headerHoldsText || !TrimmedWhitespace(m_header.back()).empty();
        }
    }

    // Checks the data rows of [first, end), column by column in each
    // storage block, where a column's cells lie back to back.
    void CheckRows(int first, int end, FindingTally& found) const
    {
        const int columns = m_table.ColCount();
        // Row 0 is the header and never checked as data. Each round goes up to the next block
        // boundary or to `end`, whichever comes first, so `index` stays within the one block that
        // was fetched.
        for (int from = std::max(first, 1); from < end;) {
            const int block = from / TextColumn::kBlockRows;
            const int to = std::min(end, (block + 1) * TextColumn::kBlockRows);
            const auto index = [](int row) {
                return static_cast<std::uint32_t>(row % TextColumn::kBlockRows);
            };
            // The product link of each row, for the images and the type.
            const TextColumn::BlockCells links =
                m_table.CellsOfBlock(std::max(m_urlColumn, 0), block);
            // Without a link column the block fetched above is that of column 0, merely to have a
            // valid one. The test here keeps its cells from being taken for links.
            const auto linkOf = [&](int row) {
                return m_urlColumn >= 0 ? TrimmedWhitespace(links.Get(index(row)))
                                        : std::string_view();
            };
            for (int c = 0; c < columns; ++c) {
                const TextColumn::BlockCells cells = m_table.CellsOfBlock(c, block);
                const Role role = m_roles[static_cast<std::size_t>(c)];
                // Other roles ignore the link, so it is neither looked up nor trimmed for them.
                const bool readsLink = role == Role::Images || role == Role::Type;
                for (int row = from; row < to; ++row) {
                    CheckCell(row, c, cells.Get(index(row)), readsLink ? linkOf(row) : "", found);
                }
            }
            const TextColumn::BlockCells firstCells = m_table.CellsOfBlock(0, block);
            for (int row = from; row < to; ++row) {
                // Column 0 is compared first because it rules out most rows cheaply; RowLikeHeader
                // fetches a block for each further column and starts at column 1, relying on this
                // test. The finding has column -1, as it concerns the whole row.
                if (LikeHeader(0, firstCells.Get(index(row))) && RowLikeHeader(block, index(row))) {
                    found.Add(FindingKind::HeaderRow, row, -1, [] {
                        return u"Zeile gleicht der Überschriftenzeile (der Importer legte sie als Produkt an)"_s;
                    });
                }
            }
            from = to;
        }
    }

    [[nodiscard]] bool HeaderHoldsText() const noexcept { return m_headerHoldsText; }

    // The article numbers that stood in a row before.
    void CheckDuplicateSkus(FindingTally& found) const
    {
        // Only the first column with the role is searched; without one there is nothing to
        // compare.
        const auto sku = std::ranges::find(m_roles, Role::Sku);
        if (sku == m_roles.end()) {
            return;
        }
        const int column = static_cast<int>(sku - m_roles.begin());
        ForEachRepeatedKey(m_table, column, [&](int row, int earlier, std::string_view key) {
            // The text is passed as a function, so the tally can leave it unbuilt for findings it
            // merely counts. Such functions capture locals by reference here and must run before
            // the calling check returns.
            found.Add(FindingKind::DuplicateSku, row, column,
                      [&] { return RepeatedKeyText(key, earlier); });
            return true;
        });
    }

private:
    [[nodiscard]] bool LikeHeader(int column, std::string_view cell) const
    {
        // Compared byte for byte, without trimming or folding case: a row that differs from the
        // header in a single space is data.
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
                   FindingTally& found) const
    {
        const Role role = m_roles[static_cast<std::size_t>(column)];
        // Without a role only the formula check could apply, so other cells can leave here. Empty
        // cells of a column with a role must go on, since an empty name is a finding.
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
        case Role::InStock:
            // The plugin's stock cells are not judged.
            if (m_woo && !WooCommerceStockStatus(value)) {
                found.Add(FindingKind::StockStatus, row, column, [&] {
                    return u"Lagerstatus %1 liest WooCommerce nicht: es nähme das Produkt als "
                           "vorrätig (es liest 1, 0 und backorder; in_stock, out_of_stock, "
                           "preorder, ja, nein, lieferbar, verfügbar, true und false schreibt der "
                           "Export so)"_s.arg(QuotedCell(value));
                });
            }
            break;
        default:
            break;
        }
        // Looks at the untrimmed cell: a break at its start or end counts too, though `value` no
        // longer shows it.
        if (ReadOnOneLine(role) && HoldsLineBreak(cell)) {
            found.Add(FindingKind::LineBreak, row, column, [] {
                return u"Zeilenumbruch in einer Spalte, die der Importer einzeilig liest"_s;
            });
        }
    }

    // A sign alone ("-" for "none") is text to a spreadsheet too.
    static void CheckFormula(int row, int column, std::string_view value, FindingTally& found)
    {
        // "=" and "@" count even alone. "+" and "-" need more text that is no number: "-", "-5"
        // and "+3,5" pass, "-5 Grad" is reported. The size test before IsSignedNumber is what lets
        // a lone sign through.
        if (!value.empty() && (value.front() == '=' || value.front() == '@' ||
                               ((value.front() == '+' || value.front() == '-') &&
                                value.size() > 1 && !IsSignedNumber(value)))) {
            found.Add(FindingKind::Formula, row, column, [&] {
                return u"%1 beginnt mit \"%2\": eine Tabellenkalkulation liest es als Formel"_s.arg(
                    QuotedCell(value), QChar::fromLatin1(value.front()));
            });
        }
    }

    static void CheckName(int row, int column, std::string_view value, FindingTally& found)
    {
        if (value.empty()) {
            found.Add(FindingKind::EmptyName, row, column,
                      [] { return u"Produktname ist leer"_s; });
        }
    }

    static void CheckPrice(int row, int column, std::string_view value, FindingTally& found)
    {
        // An empty price is allowed. "12,5" is reported since its comma is no digit, and so is
        // "-5", which the formula check lets pass.
        if (!value.empty() && !IsDotDecimal(value)) {
            found.Add(FindingKind::Price, row, column, [&] {
                // A number with its currency is one "Clean" makes a price of.
                const std::string_view number = WithoutCurrency(value);
                // Both values go into one arg() call, which fills the places in a single pass: a
                // "%2" inside the cell's own text is not replaced. The hint on "Clean" appears
                // only if removing the currency changed the length.
                return u"Preis %1 ist keine Zahl mit Dezimalpunkt (der Importer verwirft ihn%2)"_s
                    .arg(QuotedCell(value),
                         number.size() != value.size()
                             ? u"; \"Clean\" unter \"Preisspalte\" lässt die Währung weg"_s
                             : QString());
            });
        }
    }

    // The first wrong image of a cell is enough to look at it; the product
    // link as a picture means the roles are likely swapped.
    static void CheckImages(int row, int column, std::string_view value, std::string_view link,
                            FindingTally& found)
    {
        // One flag for each kind, so a cell gives at most one finding of each. The link is
        // compared before the early return and is thus still found behind a wrong image.
        bool reported = false;
        bool linked = false;
        ForEachPart(value, false, [&](std::string_view part) {
            const std::string_view image = TrimmedWhitespace(part);
            // The test for an empty link matters: without it, an empty part would equal the
            // missing link and be reported.
            if (!linked && !link.empty() && image == link) {
                linked = true;
                found.Add(FindingKind::ImageIsLink, row, column, [&] {
                    return u"Bild %1 ist der Produktlink der Zeile (sind die Rollen vertauscht?)"_s
                        .arg(QuotedCell(link));
                });
            }
            if (image.empty() || reported) {
                return;
            }
            // Set in advance and taken back in the last branch if the image passes. With a good
            // address, "foo" and "bar" in a cell, the first resets it, "foo" is reported and "bar"
            // is skipped.
            reported = true;
            if (!IsWebAddress(image)) {
                found.Add(FindingKind::Image, row, column, [&] {
                    return u"Bild %1 ist keine Adresse mit http:// oder https://"_s.arg(
                        QuotedCell(image));
                });
            } else if (JoinsAddressesByComma(image)) {
                // The export writes a comma of an image as %2C: the importer
                // would fetch one address that is none.
                found.Add(FindingKind::Image, row, column, [&] {
                    return u"Bild %1 sind mehrere Adressen, durch Komma getrennt: der "
                           "Importer nähme sie als eine (\"Clean\" unter \"Bildspalte\" "
                           "trennt sie mit \"|\")"_s.arg(QuotedCell(image));
                });
            } else if (image.find(' ') != std::string_view::npos) {
                // The comma test comes first, so joined addresses get the message that names the
                // cause even if a space follows the comma.
                found.Add(FindingKind::Image, row, column, [&] {
                    return u"Bild %1 enthält ein Leerzeichen"_s.arg(QuotedCell(image));
                });
            } else {
                reported = false;
            }
        });
    }

    // An external product's buy button leads to its External URL.
    void CheckType(int row, int column, std::string_view value, std::string_view link,
                   FindingTally& found) const
    {
        // `link` is empty both when the row's link cell is blank and when no column has the role;
        // the text tells the two apart by m_urlColumn.
        if (EqualsNoCase(value, "external") && link.empty()) {
            found.Add(FindingKind::NoExternalUrl, row, column, [this] {
                return m_urlColumn >= 0
                           ? u"externes Produkt ohne Produktlink (External URL): sein "
                             "Kaufbutton führte ins Leere"_s
                           : u"externes Produkt, aber keine Spalte hat die Rolle \"%1\": sein "
                             "Kaufbutton führte ins Leere (\"DB erweitern\" nur mit einer Spalte "
                             "der Produktlinks)"_s.arg(RoleEntryText(Role::ExternalUrl));
            });
        }
    }

    void CheckCategories(int row, int column, std::string_view value, FindingTally& found) const
    {
        // "A > B|C" is three levels for WooCommerce, but two parts, "A > B" and "C", for the
        // plugin.
        ForEachPart(value, m_levelsAtGreater, [&](std::string_view level) {
            // Trimmed first, so the spaces around a separator do not count. A level of exactly 200
            // characters passes, 201 are reported, and a cell can give one finding for each level
            // that is too long.
            const qsizetype length = CharacterCount(TrimmedWhitespace(level));
            if (length > kLongestLevel) {
                found.Add(FindingKind::LongLevel, row, column, [&] {
                    // The cell's text is filled in last: in chained arg() calls, a "%3" within it
                    // would otherwise be taken for a place to fill.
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
    bool m_woo;
    // Copies of the header texts as UTF-8, indexed by column like m_recordedHeader, so comparing a
    // cell needs no conversion.
    std::vector<std::string> m_header;
    std::vector<std::string> m_recordedHeader;
    // An empty table (nothing loaded) has nothing to check.
    bool m_headerHoldsText = false;
};

} // namespace

std::optional<Finding> UnmappedFinding(const Grid& table, const ColumnRoles& roles,
                                       const UnmappedCategories& unmapped)
{
    // Next week's new categories, which the mapping has no entry for yet.
    const int categories = ColumnWithRole(roles.roles, Role::Categories);
    // The roles may name a column beyond the table's last one, hence the upper bound.
    if (categories < 0 || categories >= table.ColCount()) {
        return std::nullopt;
    }
    const UnmappedCount count = CountUnmapped(table, categories, unmapped);
    if (count.categories.empty()) {
        return std::nullopt;
    }
    // Row -1 marks a finding on the whole column; the last value is the number of categories, not
    // of rows.
    return Finding{Finding::Severity::Warning, -1, categories, UnmappedText(count),
                   static_cast<qint64>(count.categories.size())};
}

// An empty list means that nothing was found or nothing is loaded, while no list at all means
// cancelled. Callers must keep the two apart.
std::optional<std::vector<Finding>> CheckTable(const Grid& table, const ColumnRoles& roles,
                                               Importer importer, const Progress& progress,
                                               const UnmappedCategories* unmapped)
{
    const Checker checker(table, roles.roles, importer);
    if (!checker.HeaderHoldsText()) {
        return std::vector<Finding>(); // nothing loaded
    }
    const int rows = table.RowCount();
    // Item 0 looks for article numbers twice, through the whole column, while
    // the other items check the rows.
    const int items = 1 + (rows + kRowsPerItem - 1) / kRowsPerItem;
    // One tally per item, created before the threads start: no item touches another's, so no lock
    // is needed.
    std::vector<FindingTally> parts(static_cast<std::size_t>(items),
                                    FindingTally(table.ColCount()));
    const bool done = ParallelFor(
        items,
        [&](int item) {
            FindingTally& found = parts[static_cast<std::size_t>(item)];
            if (item == 0) {
                // A repeat can lie any distance from its first occurrence, so this search cannot
                // be split into ranges of rows.
                checker.CheckDuplicateSkus(found);
                if (importer == Importer::WooCommerce) {
                    CheckVariants(table, roles, found);
                }
            } else {
                // Item 1 begins at row 0, which CheckRows skips. The ranges start at block
                // boundaries, so no two items share a block.
                checker.CheckRows((item - 1) * kRowsPerItem, std::min(rows, item * kRowsPerItem),
                                  found);
            }
        },
        progress);
    if (!done) {
        return std::nullopt;
    }
    FindingTally all(table.ColCount());
    // Appended in the order of the items, not in the order in which the threads finished.
    for (FindingTally& part : parts) {
        all.Append(std::move(part));
    }
    std::vector<Finding> sorted = all.Sorted();
    // Whole columns: before the findings that count rows, after the others.
    const auto counted = std::ranges::find_if(sorted, [](const Finding& f) {
        // The column is not asked for: a row like the header has column -1 too, but a real row
        // number, so it is not mistaken for a counting finding.
        return f.severity == Finding::Severity::Warning && f.row < 0;
    });
    // Gathered apart because `counted` points into `sorted`: inserting there one by one could
    // invalidate it.
    std::vector<Finding> lost;
    // A column without a header that holds values: no importer maps it (it
    // goes out headed by its number alone), so its values are lost.
    for (int c = 0; c < table.ColCount(); ++c) {
        // `roles` may be shorter than the table; columns beyond its end have no role.
        const bool hasRole = c < static_cast<int>(roles.roles.size()) &&
                             roles.roles[static_cast<std::size_t>(c)] != Role::None;
        if (hasRole || !RecordedHeader(table, c).trimmed().isEmpty()) {
            continue;
        }
        bool holdsValues = false;
        table.ForEachCell(c, [&holdsValues](int row, std::string_view cell) {
            // Overwritten at each cell, so the result relies on the walk ending at the first
            // value, which returning false asks for. Row 0 does not count, but a cell of mere
            // blanks does, as nothing is trimmed.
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
        // Entries that name a column beyond the table are passed over, as FindingColumnText needs
        // a column that exists.
        if (loss.column < table.ColCount() && loss.winner < table.ColCount()) {
            // Several columns can be attributes, so the role alone would not tell which one was
            // taken: the winner's attribute name is shown, or the role's general text if the list
            // has no entry for it.
            const QString role =
                loss.role == Role::Attribute &&
                        static_cast<std::size_t>(loss.winner) < roles.attributes.size()
                    ? u"das Attribut \"%1\""_s.arg(
                          roles.attributes[static_cast<std::size_t>(loss.winner)])
                    : u"\"%1\""_s.arg(RoleEntryText(loss.role));
            lost.push_back({Finding::Severity::Warning, -1, loss.column,
                            u"bekommt keine Rolle: %1 hat schon %2"_s.arg(
                                role, FindingColumnText(table, loss.winner))});
        }
    }
    if (unmapped != nullptr) {
        if (std::optional<Finding> finding = UnmappedFinding(table, roles, *unmapped)) {
            lost.push_back(std::move(*finding));
        }
    }
    // Without counting findings, `counted` is the end and these are appended. They keep the order
    // of the steps above: columns without a header, lost roles, unmapped categories.
    sorted.insert(counted, lost.begin(), lost.end());
    return sorted;
}

} // namespace tabulon
