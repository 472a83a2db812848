/*
 * Works out which column of a table plays which part in a product import, and rewrites a table
 * into the form the WooCommerce importer reads. One table of roles holds the headers, captions and
 * supplier names, and the lookups in both directions go through it. FindRoles gives each column a
 * role or none; WooCommerceTable takes such a list, rewrites the columns that hold "|" lists and
 * sets the headers. The source table is only read.
 */
#include "importer/importer.h"

#include "commands/command_table.h"
#include "model/error.h"
#include "model/grid.h"
#include "model/integer_text.h"
#include "steps/column_layout.h"

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

struct RoleInfo {
    Role role;
    QString header;  // WooCommerce's own
    QString caption; // German, for the roles dialog
    // Headers of suppliers' lists that name the role, compared without case.
    std::vector<QString> headers;
};

// Built once, on the first call, and shared by all lookups, so pointers into it stay valid. The
// order counts: RoleOfHeader returns the first entry that matches, and KnownRoles lists the roles
// in this order.
const std::vector<RoleInfo>& RoleTable()
{
    static const std::vector<RoleInfo> table = {
        {Role::Name,
         u"Name"_s,
         u"Produktname"_s,
         {u"Produktname"_s, u"Artikelname"_s, u"Produktbezeichnung"_s, u"Artikelbezeichnung"_s,
          u"Bezeichnung"_s, u"Titel"_s, u"Product name"_s, u"Title"_s}},
        {Role::Categories,
         u"Categories"_s,
         u"Kategorien"_s,
         {u"Kategorie"_s, u"Kategorien"_s, u"Kategoriepfad"_s, u"Warengruppe"_s, u"Category"_s}},
        {Role::Images,
         u"Images"_s,
         u"Bilder"_s,
         {u"Bilder"_s, u"Bild"_s, u"Bild-URL"_s, u"Bildlink"_s, u"Bild-Links"_s, u"Image"_s,
          u"Image URL"_s}},
        {Role::RegularPrice,
         u"Regular price"_s,
         u"Normalpreis"_s,
         {u"Preis"_s, u"Verkaufspreis"_s, u"VK"_s, u"Bruttopreis"_s, u"Price"_s}},
        {Role::SalePrice,
         u"Sale price"_s,
         u"Angebotspreis"_s,
         {u"Angebotspreis"_s, u"Sonderpreis"_s, u"Aktionspreis"_s}},
        {Role::Tags,
         u"Tags"_s,
         u"Schlagwörter"_s,
         {u"Schlagwörter"_s, u"Stichwörter"_s, u"Keywords"_s}},
        {Role::Type, u"Type"_s, u"Produkttyp"_s, {u"Produkttyp"_s}},
        {Role::ButtonText,
         u"Button text"_s,
         u"Kaufbutton-Text"_s,
         {u"Kaufbutton-Text"_s, u"Kaufbutton"_s}},
        {Role::ExternalUrl,
         u"External URL"_s,
         u"Produktlink (extern)"_s,
         {u"Deeplink"_s, u"Produktlink"_s, u"Produkt-URL"_s, u"URL"_s, u"Link"_s,
          u"Affiliate-Link"_s}},
        {Role::Sku,
         u"SKU"_s,
         u"Artikelnummer"_s,
         {u"Artikelnummer"_s, u"Art.-Nr."_s, u"Art.Nr."_s, u"Artikel-Nr."_s, u"ArtNr"_s,
          u"Bestellnummer"_s}},
        {Role::Gtin,
         u"GTIN, UPC, EAN, or ISBN"_s,
         u"EAN / GTIN"_s,
         {u"EAN"_s, u"GTIN"_s, u"UPC"_s, u"ISBN"_s, u"EAN-Code"_s, u"GTIN/EAN"_s}},
        {Role::Description,
         u"Description"_s,
         u"Beschreibung"_s,
         {u"Beschreibung"_s, u"Produktbeschreibung"_s, u"Langbeschreibung"_s}},
        {Role::ShortDescription,
         u"Short description"_s,
         u"Kurzbeschreibung"_s,
         {u"Kurzbeschreibung"_s}},
        {Role::Stock, u"Stock"_s, u"Lagerbestand"_s, {u"Bestand"_s, u"Lagerbestand"_s}},
    };
    return table;
}

// Null for a role without an entry, such as Role::None; callers then use a fallback text.
const RoleInfo* InfoOf(Role role)
{
    for (const RoleInfo& info : RoleTable()) {
        if (info.role == role) {
            return &info;
        }
    }
    return nullptr;
}

// A column the fields name; -1 when the field names none of the table.
int FieldColumn(const Grid& table, const QString& text)
{
    // Text that is no number makes ParseInteger throw, which here only means that the field names
    // no column. A negative number is returned as it is, and FindRoles refuses it like -1.
    try {
        const int column = ParseInteger(text);
        return column < table.ColCount() ? column : -1;
    } catch (const Error&) {
        return -1;
    }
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
    // "A|B,C" with " > " and "\," becomes "A > B\,C". After the last bar `bar` is npos, and substr
    // cuts the huge length down to the rest of the cell. Empty values are kept: "A||B" gives two
    // separators in a row.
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
    // Compares with the texts ImporterOptionValue writes, so that a written value is read back as
    // the same importer.
    for (const Importer importer : {Importer::Plugin, Importer::WooCommerce}) {
        if (value.compare(ImporterOptionValue(importer), Qt::CaseInsensitive) == 0) {
            return importer;
        }
    }
    return std::nullopt;
}

std::span<const Role> KnownRoles()
{
    // Static because the returned span only points at the roles and does not own them.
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

Role RoleOfHeader(const QString& header)
{
    // The whole header must match, apart from outer spaces and case: " ean " gives Role::Gtin,
    // "EAN Nummer" gives none.
    const QString text = header.trimmed();
    for (const RoleInfo& info : RoleTable()) {
        if (text.compare(info.header, Qt::CaseInsensitive) == 0) {
            return info.role;
        }
        for (const QString& name : info.headers) {
            if (text.compare(name, Qt::CaseInsensitive) == 0) {
                return info.role;
            }
        }
    }
    return Role::None;
}

// Roles are given out in three rounds, the surest sign first: the columns named in the fields,
// then the "external" header, then the headers by name. What an earlier round has given, a later
// one cannot take.
std::vector<Role> FindRoles(const Grid& table, const FieldTexts& fields)
{
    std::vector<Role> roles(static_cast<std::size_t>(table.ColCount()), Role::None);
    // Keeps each column to one role and each role to one column; the first to ask wins. With
    // "Preis" in column 2 and "VK" in column 5, column 2 becomes the regular price and column 5
    // stays without a role. Columns outside the table are ignored, so callers need not check.
    const auto give = [&roles](int column, Role role) {
        if (column < 0 || column >= static_cast<int>(roles.size()) ||
            roles[static_cast<std::size_t>(column)] != Role::None ||
            std::ranges::find(roles, role) != roles.end()) {
            return;
        }
        roles[static_cast<std::size_t>(column)] = role;
    };
    give(FieldColumn(table, fields[FieldId::NameColumn]), Role::Name);
    give(FieldColumn(table, fields[FieldId::CategoryColumn]), Role::Categories);
    give(FieldColumn(table, fields[FieldId::ImageColumn]), Role::Images);
    give(FieldColumn(table, fields[FieldId::PriceColumn]), Role::RegularPrice);
    QStringList headers;
    for (int c = 0; c < table.ColCount(); ++c) {
        headers += RecordedHeader(table, c);
        // Compared with its case, unlike the names in the role table. The column to its right is
        // taken for the button text; if "external" is the last column, `give` drops that one.
        if (headers.back() == u"external"_s) {
            give(c, Role::Type);
            give(c + 1, Role::ButtonText);
        }
    }
    // A loop of its own, so that every "external" has been seen before names count: with
    // "Produkttyp" in column 0 and "external" in column 3, column 3 gets Role::Type and column 0
    // none.
    for (int c = 0; c < table.ColCount(); ++c) {
        give(c, RoleOfHeader(headers[c]));
    }
    return roles;
}

QString WooCommerceColumnHeader(const Grid& table, int column, Role role)
{
    return role != Role::None ? WooCommerceHeader(role) : RecordedHeader(table, column);
}

// Appends to `out` without clearing it. Since a plain comma separates values, commas inside a
// value must be written differently, or one value would be read as two.
void AppendWooCommerceCell(Role role, std::string_view cell, std::string& out)
{
    switch (role) {
    case Role::Categories:
        // One path: the importer makes each level a child of the one before.
        AppendList(cell, " > ", "\\,", out);
        return;
    // Image values are links, so a comma is percent-encoded rather than escaped: "a.jpg|b,1.jpg"
    // becomes "a.jpg,b%2C1.jpg".
    case Role::Images:
        AppendList(cell, ",", "%2C", out);
        return;
    case Role::Tags:
        AppendList(cell, ",", "\\,", out);
        return;
    default:
        out.append(cell);
        return;
    }
}

std::optional<Grid> WooCommerceTable(const Grid& table, const std::vector<Role>& roles,
                                     const Progress& progress)
{
    // `roles` may be shorter than the table; columns beyond its end count as having no role.
    const auto roleOf = [&roles](int column) {
        return column < static_cast<int>(roles.size()) ? roles[static_cast<std::size_t>(column)]
                                                       : Role::None;
    };
    // Only the lists are rewritten; every other column's text stays shared.
    const auto isList = [](Role role) {
        return role == Role::Categories || role == Role::Images || role == Role::Tags;
    };
    // Counted beforehand so that each list column gets an equal share of the progress: with three
    // lists, the parts are 0, 1 and 2 of 3.
    int lists = 0;
    for (int c = 0; c < table.ColCount(); ++c) {
        lists += isList(roleOf(c)) ? 1 : 0;
    }
    Grid copy = table;
    int rewritten = 0;
    for (int c = 0; c < copy.ColCount(); ++c) {
        const Role role = roleOf(c);
        // The && matters: only list columns are rewritten, and only they move `rewritten` on to
        // the next share.
        if (isList(role) && !copy.RewriteColumnUtf8(
                                c,
                                [role](std::string_view cell, std::string& out) {
                                    AppendWooCommerceCell(role, cell, out);
                                },
                                PartOf(progress, rewritten++, lists))) {
            return std::nullopt;
        }
        // Set after the rewrite and taken from `table`, not from the copy, so the header does not
        // depend on what the rewrite did to row 0.
        copy.SetCells(c, 0, WooCommerceColumnHeader(table, c, role));
    }
    return copy;
}

} // namespace tabulon
