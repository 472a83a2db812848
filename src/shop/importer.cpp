#include "shop/importer.h"

#include "csv/header_numbers.h"
#include "model/ascii_text.h"
#include "model/error.h"
#include "model/grid.h"
#include "model/parallel.h"
#include "shop/stock_status.h"

#include <QStringList>
#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

struct RoleInfo {
    Role role;
    QString header;  // WooCommerce's own
    QString caption; // German, for the roles dialog
};

const std::vector<RoleInfo>& RoleTable()
{
    static const std::vector<RoleInfo> table = {
        {Role::Name, u"Name"_s, u"Produktname"_s},
        {Role::Categories, u"Categories"_s, u"Kategorien"_s},
        {Role::Images, u"Images"_s, u"Bilder"_s},
        {Role::RegularPrice, u"Regular price"_s, u"Normalpreis"_s},
        {Role::SalePrice, u"Sale price"_s, u"Angebotspreis"_s},
        {Role::Tags, u"Tags"_s, u"Schlagwörter"_s},
        {Role::Type, u"Type"_s, u"Produkttyp"_s},
        {Role::ButtonText, u"Button text"_s, u"Kaufbutton-Text"_s},
        {Role::ExternalUrl, u"External URL"_s, u"Produktlink (extern)"_s},
        {Role::Sku, u"SKU"_s, u"Artikelnummer"_s},
        {Role::Gtin, u"GTIN, UPC, EAN, or ISBN"_s, u"EAN / GTIN"_s},
        {Role::Mpn, u"MPN"_s, u"Herstellernummer"_s},
        {Role::Description, u"Description"_s, u"Beschreibung"_s},
        {Role::ShortDescription, u"Short description"_s, u"Kurzbeschreibung"_s},
        {Role::Stock, u"Stock"_s, u"Lagerbestand"_s},
        {Role::InStock, u"In stock?"_s, u"Vorrätig (1 oder 0)"_s},
        {Role::Published, u"Published"_s, u"Veröffentlicht (1, 0 oder -1)"_s},
        {Role::Position, u"Position"_s, u"Reihenfolge"_s},
        {Role::Attribute, u"Attribut"_s, u"Eigenschaft für die Filter des Shops"_s},
        {Role::Id, u"ID"_s, u"Produkt-ID im Shop"_s},
        {Role::Parent, u"Parent"_s, u"Übergeordnetes Produkt im Shop"_s},
    };
    return table;
}

// The headers that name a role, compared trimmed and without case; where a
// feed has two for one role, the one further up wins. WooCommerce's own and
// generic names, the common German ones, and the columns of the feeds shop
// builders get: Google Shopping (title, link, image_link, product_type ...),
// the affiliate networks (Awin's product_name, aw_deep_link,
// merchant_image_url, search_price ...; Daisycon's category_path ...),
// marketplace and price comparison exports (idealo's url, imageUrls,
// categoryPath, eans; billiger.de's shop_cat ...). "ID", "post_id",
// "Parent", "post_parent" and "Parent SKU" name none: they are the shop's
// own numbers, which a supplier's column must never overwrite by surprise.
const std::vector<std::pair<QString, Role>>& HeaderNames()
{
    static const std::vector<std::pair<QString, Role>> names = [] {
        const std::vector<std::pair<Role, std::vector<QString>>> byRole = {
            {Role::Name,
             {u"Name"_s, u"Produktname"_s, u"Artikelname"_s, u"Produktbezeichnung"_s,
              u"Artikelbezeichnung"_s, u"Bezeichnung"_s, u"Titel"_s, u"Product name"_s,
              u"product_name"_s, u"Title"_s, u"Product Title"_s, u"post_title"_s}},
            {Role::Categories,
             {u"Categories"_s, u"Kategorien"_s, u"Kategorie"_s, u"Kategoriepfad"_s,
              u"Warengruppe"_s, u"Category"_s, u"categoryPath"_s, u"category_path"_s,
              u"merchant_category"_s, u"product_type"_s, u"shop_cat"_s, u"category_name"_s,
              u"google_product_category"_s}},
            {Role::Images,
             {u"Images"_s, u"Bilder"_s, u"Bild"_s, u"Bild-URL"_s, u"bild_url"_s, u"Bildlink"_s,
              u"Bild-Links"_s, u"Image"_s, u"Image URL"_s, u"image_link"_s, u"imageUrls"_s,
              u"imageUrl"_s, u"merchant_image_url"_s, u"aw_image_url"_s, u"image_url"_s,
              u"productImage"_s, u"large_image"_s}},
            {Role::RegularPrice,
             {u"Regular price"_s, u"Preis"_s, u"Verkaufspreis"_s, u"VK"_s, u"Bruttopreis"_s,
              u"Price"_s, u"search_price"_s, u"rrp_price"_s}},
            {Role::SalePrice,
             {u"Sale price"_s, u"Angebotspreis"_s, u"Sonderpreis"_s, u"Aktionspreis"_s,
              u"sale_price"_s}},
            {Role::Tags, {u"Tags"_s, u"Schlagwörter"_s, u"Stichwörter"_s, u"Keywords"_s}},
            {Role::Type, {u"Type"_s, u"Produkttyp"_s}},
            {Role::ButtonText, {u"Button text"_s, u"Kaufbutton-Text"_s, u"Kaufbutton"_s}},
            {Role::ExternalUrl,
             {u"External URL"_s, u"aw_deep_link"_s, u"Deeplink"_s, u"deep_link"_s,
              u"Affiliate-Link"_s, u"Produktlink"_s, u"Produkt-URL"_s, u"produkturl"_s,
              u"productUrl"_s, u"URL"_s, u"Link"_s, u"merchant_deep_link"_s}},
            {Role::Sku,
             {u"SKU"_s, u"Artikelnummer"_s, u"Art.-Nr."_s, u"Art.Nr."_s, u"Artikel-Nr."_s,
              u"ArtNr"_s, u"Bestellnummer"_s, u"merchant_product_id"_s, u"aid"_s}},
            {Role::Gtin,
             {u"GTIN, UPC, EAN, or ISBN"_s, u"EAN"_s, u"GTIN"_s, u"UPC"_s, u"ISBN"_s, u"EAN-Code"_s,
              u"GTIN/EAN"_s, u"ean13"_s, u"eans"_s}},
            {Role::Mpn, {u"MPN"_s, u"Herstellernummer"_s, u"Hersteller-Artikelnummer"_s}},
            {Role::Description,
             {u"Description"_s, u"Beschreibung"_s, u"Produktbeschreibung"_s, u"Langbeschreibung"_s,
              u"post_content"_s, u"desc"_s}},
            {Role::ShortDescription,
             {u"Short description"_s, u"Kurzbeschreibung"_s, u"product_short_description"_s,
              u"post_excerpt"_s}},
            {Role::Stock,
             {u"Stock"_s, u"Lagerbestand"_s, u"Bestand"_s, u"Quantity"_s, u"stock_quantity"_s,
              u"in_stock_amount"_s}},
            {Role::InStock,
             {u"In stock?"_s, u"availability"_s, u"in_stock"_s, u"Verfügbarkeit"_s,
              u"Lagerstatus"_s, u"Lieferbar"_s}},
            {Role::Published, {u"Published"_s, u"Veröffentlicht"_s}},
            {Role::Position, {u"Position"_s, u"Menu order"_s}},
            // The properties feeds give in columns of their own, each an
            // attribute under its header's name (the brand's as "Marke").
            {Role::Attribute,
             {u"colour"_s, u"color"_s, u"Farbe"_s, u"size"_s, u"Größe"_s, u"Groesse"_s,
              u"material"_s, u"gender"_s, u"Geschlecht"_s, u"pattern"_s, u"Muster"_s,
              u"age_group"_s, u"Altersgruppe"_s, u"brand"_s, u"brand_name"_s, u"Marke"_s,
              u"Hersteller"_s}},
        };
        std::vector<std::pair<QString, Role>> flat;
        for (const auto& [role, headers] : byRole) {
            for (const QString& header : headers) {
                flat.emplace_back(header, role);
            }
        }
        return flat;
    }();
    return names;
}

const RoleInfo* InfoOf(Role role)
{
    for (const RoleInfo& info : RoleTable()) {
        if (info.role == role) {
            return &info;
        }
    }
    return nullptr;
}

// Whether WooCommerce's importer maps `header` by one of its patterns, which
// it looks for anywhere in a header, without regard to case: "Attribute 1
// name", "Download 2 URL", "Meta: farbe"; its mapping form also takes any
// header that begins with "meta:" as meta data. Each pattern holds a space,
// so a header whose spaces and colons are written "_" matches none.
bool MatchesImporterPattern(const QString& header)
{
    const QString lower = header.trimmed().toLower();
    if (lower.startsWith(u"meta:"_s)) {
        return true;
    }
    const auto between = [&lower](const QString& first, const QStringList& lasts) {
        const qsizetype at = lower.indexOf(first);
        return at >= 0 && std::ranges::any_of(lasts, [&](const QString& last) {
                   return lower.indexOf(u' ' + last, at + first.size() - 1) >= 0;
               });
    };
    return lower.contains(u"meta: "_s) ||
           between(u"attribute "_s,
                   {u"name"_s, u"value(s)"_s, u"visible"_s, u"global"_s, u"default"_s}) ||
           between(u"download "_s, {u"id"_s, u"name"_s, u"url"_s});
}

void AppendReplaced(std::string_view text, char from, std::string_view to, std::string& out)
{
    for (const char ch : text) {
        if (ch == from) {
            out.append(to);
        } else {
            out.push_back(ch);
        }
    }
}

// Appends the values of a "|" list, `separator` between two, each with its
// commas written as `comma`.
void AppendList(std::string_view cell, std::string_view separator, std::string_view comma,
                std::string& out)
{
    std::size_t from = 0;
    while (true) {
        const std::size_t bar = cell.find('|', from);
        AppendReplaced(cell.substr(from, bar - from), ',', comma, out);
        if (bar == std::string_view::npos) {
            return;
        }
        out.append(separator);
        from = bar + 1;
    }
}

} // namespace

QString ImporterCaption(Importer importer)
{
    return importer == Importer::WooCommerce ? u"WooCommerce-Importer"_s
                                             : u"Import-Plugin (Listen mit |)"_s;
}

QString ImporterOptionValue(Importer importer)
{
    return importer == Importer::WooCommerce ? u"woocommerce"_s : u"plugin"_s;
}

std::optional<Importer> ImporterOfOptionValue(const QString& value)
{
    for (const Importer importer : {Importer::Plugin, Importer::WooCommerce}) {
        if (value.compare(ImporterOptionValue(importer), Qt::CaseInsensitive) == 0) {
            return importer;
        }
    }
    return std::nullopt;
}

int ColumnWithRole(const std::vector<Role>& roles, Role role)
{
    const auto found = std::ranges::find(roles, role);
    return found == roles.end() ? -1 : static_cast<int>(found - roles.begin());
}

std::span<const Role> KnownRoles()
{
    static const std::vector<Role> roles = [] {
        std::vector<Role> all;
        for (const RoleInfo& info : RoleTable()) {
            all.push_back(info.role);
        }
        return all;
    }();
    return roles;
}

QString WooCommerceHeader(Role role)
{
    const RoleInfo* info = InfoOf(role);
    return info != nullptr ? info->header : QString();
}

QString RoleCaption(Role role)
{
    const RoleInfo* info = InfoOf(role);
    return info != nullptr ? info->caption : u"keine"_s;
}

std::optional<Role> RoleOfName(const QString& name)
{
    const QString text = name.trimmed();
    // "Attribut:Farbe": an attribute with the name it is given.
    const QString head = text.section(u':', 0, 0).trimmed();
    if (head.compare(u"Attribut"_s, Qt::CaseInsensitive) == 0 ||
        head.compare(u"Attribute"_s, Qt::CaseInsensitive) == 0) {
        return Role::Attribute;
    }
    if (text.compare(u"keine"_s, Qt::CaseInsensitive) == 0) {
        return Role::None;
    }
    for (const RoleInfo& info : RoleTable()) {
        if (text.compare(info.header, Qt::CaseInsensitive) == 0 ||
            text.compare(info.caption, Qt::CaseInsensitive) == 0) {
            return info.role;
        }
    }
    return std::nullopt;
}

QString RoleOptionValue(Role role, const QString& attributeName)
{
    if (role == Role::Attribute) {
        return attributeName.isEmpty() ? u"Attribut"_s : u"Attribut:"_s + attributeName;
    }
    return role == Role::None ? u"keine"_s : WooCommerceHeader(role);
}

QString AttributeNameOfOption(const QString& name)
{
    const qsizetype colon = name.indexOf(u':');
    return colon < 0 ? QString() : name.mid(colon + 1).trimmed();
}

QString AttributeNameOfHeader(const QString& header)
{
    const QString text = header.trimmed();
    for (const QString& brand : {u"brand"_s, u"brand_name"_s, u"Marke"_s, u"Hersteller"_s}) {
        if (text.compare(brand, Qt::CaseInsensitive) == 0) {
            return u"Marke"_s;
        }
    }
    return text;
}

HeaderRole RoleOfHeaderRanked(const QString& header)
{
    const QString text = header.trimmed();
    const std::vector<std::pair<QString, Role>>& names = HeaderNames();
    for (std::size_t rank = 0; rank < names.size(); ++rank) {
        if (text.compare(names[rank].first, Qt::CaseInsensitive) == 0) {
            return {names[rank].second, static_cast<int>(rank)};
        }
    }
    return {};
}

Role RoleOfHeader(const QString& header)
{
    return RoleOfHeaderRanked(header).role;
}

QString WooCommerceColumnHeader(const Grid& table, int column, Role role)
{
    if (role != Role::None) {
        return WooCommerceHeader(role);
    }
    // No name of WooCommerce's ends in a number in brackets: a column the
    // load numbered keeps its number, one a command appended gets its own.
    QString header = table.Cells(column, 0);
    if (RecordedHeader(table, column) == header) {
        header = NumberedHeader(header, column);
    }
    if (MatchesImporterPattern(header)) {
        header.replace(u' ', u'_').replace(u':', u'_');
    }
    return header;
}

QString RoleEntryText(Role role)
{
    return role == Role::None ? u"keine"_s : WooCommerceHeader(role) + u" – "_s + RoleCaption(role);
}

bool IsWooCommerceFieldHeader(std::string_view header)
{
    const QString text = QString::fromUtf8(header);
    if (std::ranges::any_of(KnownRoles(), [&text](Role role) {
            return role != Role::Attribute && WooCommerceHeader(role) == text;
        })) {
        return true;
    }
    // "Attribute 12 value(s)" and its kin, as the export writes them.
    static const QStringList kinds = {u"name"_s, u"value(s)"_s, u"visible"_s, u"global"_s,
                                      u"default"_s};
    const QStringList words = text.split(u' ');
    bool number = false;
    return words.size() == 3 && words[0] == u"Attribute"_s && (words[1].toInt(&number), number) &&
           kinds.contains(words[2]);
}

void AppendWooCommerceCell(Role role, std::string_view cell, std::string& out)
{
    switch (role) {
    case Role::Categories:
        // A cell with ">" holds a "|" list of paths, one category each; in a
        // cell without, "|" parts the levels of one path (as "Konvertiere"
        // writes it): the importer makes each level a child of the one
        // before.
        AppendList(cell, cell.find('>') != std::string_view::npos ? ", " : " > ", "\\,", out);
        return;
    case Role::Images:
        AppendList(cell, ",", "%2C", out);
        return;
    case Role::Tags:
        AppendList(cell, ",", "\\,", out);
        return;
    case Role::Attribute: {
        // Values are parted by "|" and by ",", as feeds write "S, M, L".
        bool first = true;
        ForEachAttributeValue(cell, [&](std::string_view value) {
            if (!first) {
                out.append(", ");
            }
            out.append(value);
            first = false;
        });
        return;
    }
    case Role::InStock:
        // The importer takes "1", "0" and "backorder"; any other text is in
        // stock to it ("out_of_stock" too). What it cannot be made into stays
        // for the check to name.
        out.append(WooCommerceStockStatus(cell).value_or(cell));
        return;
    case Role::Description:
    case Role::ShortDescription:
        // The importer turns "\n" into a line break and "\\n" into "\n".
        for (std::size_t i = 0; i < cell.size(); ++i) {
            out.push_back(cell[i]);
            if (cell[i] == '\\' && i + 1 < cell.size() && cell[i + 1] == 'n') {
                out.push_back('\\');
            }
        }
        return;
    default:
        out.append(cell);
        return;
    }
}

namespace {

// Whether the importer reads `header` as written when it stands first,
// right after the byte-order mark, where it takes a quote for text: it
// must need no quotes but for its spaces, which the export leaves
// unquoted there.
bool ReadsRightFirst(const QString& header)
{
    return !header.isEmpty() && std::ranges::none_of(header, [](QChar ch) {
        return ch == u',' || ch == u'"' || (ch.unicode() >= 1 && ch.unicode() < 0x20);
    });
}

// Roles whose cells the export rewrites; every other column's text stays
// shared with the table.
bool Rewritten(Role role)
{
    return role == Role::Categories || role == Role::Images || role == Role::Tags ||
           role == Role::Description || role == Role::ShortDescription || role == Role::Attribute ||
           role == Role::InStock;
}

// A column WooCommerce reads an attribute by beside its values: its name,
// that it is visible and global, or on a variable product's row with
// several values the first as the default.
struct AttributeColumn {
    enum class Kind { Name, Visible, Global, Default };
    int column = 0;
    Kind kind = Kind::Name;
    int values = 0;   // the column of the attribute's values, as written
    std::string name; // the attribute's name
};

// What a row is, for its attributes.
enum class RowKind : char { Other, Variable, Variation };

// Fills the cells of `appended`, each column on a core of its own. A
// variation names only the attributes it has a value of: WooCommerce refuses
// a variation that names one its product has not (an attribute without
// values is none), and one it has stays unnamed for every value all the same.
void FillAttributeColumns(Grid& written, const std::vector<AttributeColumn>& appended,
                          const std::vector<RowKind>& kinds)
{
    (void)ParallelFor(static_cast<int>(appended.size()), [&](int k) {
        const AttributeColumn& a = appended[static_cast<std::size_t>(k)];
        for (int r = 1; r < written.RowCount(); ++r) {
            const RowKind kind = kinds[static_cast<std::size_t>(r)];
            if (kind == RowKind::Variation && written.CellUtf8(a.values, r).empty()) {
                continue;
            }
            switch (a.kind) {
            case AttributeColumn::Kind::Name:
                written.SetCellUtf8(a.column, r, a.name);
                break;
            case AttributeColumn::Kind::Visible:
            case AttributeColumn::Kind::Global:
                written.SetCellUtf8(a.column, r, "1");
                break;
            case AttributeColumn::Kind::Default:
                if (kind == RowKind::Variable) {
                    const std::string_view list = written.CellUtf8(a.values, r);
                    const std::size_t comma = list.find(", ");
                    if (comma != std::string_view::npos) {
                        written.SetCellUtf8(a.column, r, list.substr(0, comma));
                    }
                }
                break;
            }
        }
    });
}

} // namespace

std::vector<int> AttributeNumbers(const std::vector<Role>& roles,
                                  const std::vector<QString>& attributeNames)
{
    std::vector<int> columns;
    for (std::size_t c = 0; c < roles.size(); ++c) {
        if (roles[c] == Role::Attribute) {
            columns.push_back(static_cast<int>(c));
        }
    }
    const auto nameOf = [&attributeNames](int c) {
        const auto at = static_cast<std::size_t>(c);
        return at < attributeNames.size() ? attributeNames[at] : QString();
    };
    std::ranges::stable_sort(columns, [&](int a, int b) {
        return nameOf(a).compare(nameOf(b), Qt::CaseInsensitive) < 0;
    });
    std::vector<int> numbers(roles.size(), 0);
    for (std::size_t k = 0; k < columns.size(); ++k) {
        numbers[static_cast<std::size_t>(columns[k])] = static_cast<int>(k) + 1;
    }
    return numbers;
}

std::optional<Grid> WooCommerceTable(const Grid& table, const std::vector<Role>& roles,
                                     const std::vector<QString>& attributeNames,
                                     const Progress& progress)
{
    const auto roleOf = [&roles](int column) {
        return column < static_cast<int>(roles.size()) ? roles[static_cast<std::size_t>(column)]
                                                       : Role::None;
    };
    int rewrites = 0;
    for (int c = 0; c < table.ColCount(); ++c) {
        rewrites += Rewritten(roleOf(c)) ? 1 : 0;
    }
    Grid copy = table;
    int rewritten = 0;
    int first = -1;
    const int columns = copy.ColCount();
    // The rows of variable products (for the attributes' defaults) and of
    // variations.
    const int type = ColumnWithRole(roles, Role::Type);
    std::vector<RowKind> rowKinds(static_cast<std::size_t>(table.RowCount()), RowKind::Other);
    bool anyVariable = false;
    for (int r = 1; type >= 0 && r < table.RowCount(); ++r) {
        const std::string_view types = table.CellUtf8(type, r);
        RowKind& kind = rowKinds[static_cast<std::size_t>(r)];
        kind = HasProductType(types, "variable")    ? RowKind::Variable
               : HasProductType(types, "variation") ? RowKind::Variation
                                                    : RowKind::Other;
        anyVariable = anyVariable || kind == RowKind::Variable;
    }
    std::vector<AttributeColumn> appended;
    std::vector<QString> names = attributeNames;
    names.resize(roles.size());
    for (std::size_t c = 0; c < names.size(); ++c) {
        if (roles[c] == Role::Attribute && names[c].isEmpty()) {
            names[c] = AttributeNameOfHeader(RecordedHeader(table, static_cast<int>(c)));
        }
    }
    const std::vector<int> numbers = AttributeNumbers(roles, names);
    for (int c = 0; c < columns; ++c) {
        const Role role = roleOf(c);
        if (Rewritten(role) && !copy.RewriteColumnUtf8(
                                   c,
                                   [role](std::string_view cell, std::string& out) {
                                       AppendWooCommerceCell(role, cell, out);
                                   },
                                   PartOf(progress, rewritten++, rewrites))) {
            return std::nullopt;
        }
        QString header = WooCommerceColumnHeader(table, c, role);
        if (role == Role::Attribute) {
            const auto at = static_cast<std::size_t>(c);
            const int number = numbers[at];
            header = u"Attribute %1 value(s)"_s.arg(number);
            const std::string name = names[at].toStdString();
            using Kind = AttributeColumn::Kind;
            const std::pair<Kind, const char*> kinds[] = {{Kind::Name, "name"},
                                                          {Kind::Visible, "visible"},
                                                          {Kind::Global, "global"},
                                                          {Kind::Default, "default"}};
            for (const auto& [kind, word] : kinds) {
                if (kind == Kind::Default && !anyVariable) {
                    continue;
                }
                std::string heading = "Attribute ";
                heading += std::to_string(number);
                heading += ' ';
                heading += word;
                const int column = copy.AppendColumn();
                copy.SetCellUtf8(column, 0, heading);
                appended.push_back({column, kind, c, name});
            }
        }
        copy.SetCells(c, 0, header);
        if (first < 0 && ReadsRightFirst(header)) {
            first = c;
        }
    }
    FillAttributeColumns(copy, appended, rowKinds);
    if (first < 0) {
        throw Error(u"Keine Spalte kann im Export für WooCommerce vorn stehen: jede Überschrift "
                    "enthält ein Komma, ein Anführungszeichen oder ein Steuerzeichen, und der "
                    "Importer läse die erste falsch. Bitte eine Überschrift ändern."_s);
    }
    copy.MoveColumn(first, 0);
    return copy;
}

bool HasProductType(std::string_view cell, std::string_view type)
{
    bool has = false;
    std::size_t from = 0;
    while (from <= cell.size()) {
        const std::size_t comma = std::min(cell.find(',', from), cell.size());
        has = has || EqualsNoCase(TrimmedSpaces(cell.substr(from, comma - from)), type);
        from = comma + 1;
    }
    return has;
}

void PublishEveryRow(Grid& written)
{
    const std::string published = WooCommerceHeader(Role::Published).toStdString();
    for (int c = 0; c < written.ColCount(); ++c) {
        if (written.CellUtf8(c, 0) == published) {
            (void)written.RewriteColumnUtf8(
                c,
                [](std::string_view cell, std::string& out) {
                    out.append(cell.empty() ? std::string_view("1") : cell);
                },
                {}, 1);
            return;
        }
    }
    const int column = written.AppendColumn();
    written.SetCellUtf8(column, 0, published);
    for (int r = 1; r < written.RowCount(); ++r) {
        written.SetCellUtf8(column, r, "1");
    }
}

} // namespace tabulon
