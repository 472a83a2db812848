#pragma once

// How WooCommerce's product importer reads a CSV file, stated from its
// rules (not from this program's code), so that a test can say what the
// shop stores from an export:
//
// - PHP's fgetcsv with separator ",", enclosure '"' and no escape
//   character: a field is quoted only when its very first byte is the
//   quote; inside, "" is one quote; text after the closing quote up to the
//   next separator belongs to the field. An unquoted field runs to the next
//   separator or line end, quotes and all.
// - The byte-order mark is taken off the first header after reading.
// - Headers are trimmed and compared in lower case with its own column
//   names, its generic names ("Title", "Price", "Quantity" ...) and the
//   WordPress names ("post_title" ...); then with its patterns, looked for
//   anywhere in the header without regard to case ("Attribute N name",
//   "Meta: key" ...). Of the rest, the mapping form preselects a header
//   whose lower case is one of its field keys ("regular_price") or begins
//   with "meta:" (meta data). Every other header maps to nothing.
// - Two columns mapped to one field: the last one's value is kept.
// - "Attribute N name", "value(s)", "visible", "global" and "default" are
//   the N-th attribute (attributes:nameN, valueN, visibleN, taxonomyN,
//   defaultN). Its values are the value cell split at "," (a "\," is a
//   comma inside a value), each trimmed, empty ones dropped; an attribute
//   without a name is none, a global one without values too. "global" 1 makes it one of the shop's
//   global attributes, the ones its filters list. On a variable product an attribute is used for
//   the variations when its default is one of its values (a new product has no other way to get
//   that mark).
// - "Categories": split at "," (a "\," is a comma inside a name), each
//   category a path split at ">", every level trimmed; the product goes
//   into the last level of each path, which is made below the one before.
// - "Description" and "Short description": split at "\\n", each "\n" of a
//   part becomes a line break, the parts joined with "\n".

#include <QByteArray>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace woo {

using namespace Qt::Literals::StringLiterals;

// The records of `bytes` as fgetcsv reads them, fields as bytes.
inline std::vector<std::vector<QByteArray>> ReadCsv(const QByteArray& bytes)
{
    std::vector<std::vector<QByteArray>> records;
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n) {
        std::vector<QByteArray> record;
        while (true) {
            QByteArray field;
            if (i < n && bytes[i] == '"') {
                ++i;
                while (i < n) {
                    if (bytes[i] == '"') {
                        if (i + 1 < n && bytes[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    field += bytes[i++];
                }
            }
            while (i < n && bytes[i] != ',' && bytes[i] != '\r' && bytes[i] != '\n') {
                field += bytes[i++];
            }
            record.push_back(field);
            if (i < n && bytes[i] == ',') {
                ++i;
                continue;
            }
            break;
        }
        if (i < n && bytes[i] == '\r') {
            ++i;
        }
        if (i < n && bytes[i] == '\n') {
            ++i;
        }
        records.push_back(std::move(record));
    }
    return records;
}

// The field a header maps to ("sku", "name", "meta:farbe" ...); empty for
// none.
inline QString FieldOf(const QString& rawHeader)
{
    static const QMap<QString, QString> names = {
        {u"id"_s, u"id"_s},
        {u"type"_s, u"type"_s},
        {u"sku"_s, u"sku"_s},
        {u"gtin, upc, ean, or isbn"_s, u"global_unique_id"_s},
        {u"mpn"_s, u"mpn"_s},
        {u"name"_s, u"name"_s},
        {u"published"_s, u"published"_s},
        {u"short description"_s, u"short_description"_s},
        {u"description"_s, u"description"_s},
        {u"in stock?"_s, u"stock_status"_s},
        {u"stock"_s, u"stock_quantity"_s},
        {u"sale price"_s, u"sale_price"_s},
        {u"regular price"_s, u"regular_price"_s},
        {u"categories"_s, u"category_ids"_s},
        {u"tags"_s, u"tag_ids"_s},
        {u"images"_s, u"images"_s},
        {u"parent"_s, u"parent_id"_s},
        {u"external url"_s, u"product_url"_s},
        {u"button text"_s, u"button_text"_s},
        {u"position"_s, u"menu_order"_s},
        // generic
        {u"title"_s, u"name"_s},
        {u"product title"_s, u"name"_s},
        {u"price"_s, u"regular_price"_s},
        {u"parent sku"_s, u"parent_id"_s},
        {u"quantity"_s, u"stock_quantity"_s},
        {u"menu order"_s, u"menu_order"_s},
        // WordPress
        {u"post_id"_s, u"id"_s},
        {u"post_title"_s, u"name"_s},
        {u"post_content"_s, u"description"_s},
        {u"post_excerpt"_s, u"short_description"_s},
        {u"post_parent"_s, u"parent_id"_s},
    };
    const QString header = rawHeader.trimmed();
    const QString known = names.value(header.toLower());
    if (!known.isEmpty()) {
        return known;
    }
    static const std::vector<std::pair<QRegularExpression, QString>> patterns = {
        {QRegularExpression(u"Attribute (.*) name"_s, QRegularExpression::CaseInsensitiveOption),
         u"attributes:name"_s},
        {QRegularExpression(u"Attribute (.*) value\\(s\\)"_s,
                            QRegularExpression::CaseInsensitiveOption),
         u"attributes:value"_s},
        {QRegularExpression(u"Attribute (.*) visible"_s, QRegularExpression::CaseInsensitiveOption),
         u"attributes:visible"_s},
        {QRegularExpression(u"Attribute (.*) global"_s, QRegularExpression::CaseInsensitiveOption),
         u"attributes:taxonomy"_s},
        {QRegularExpression(u"Attribute (.*) default"_s, QRegularExpression::CaseInsensitiveOption),
         u"attributes:default"_s},
        {QRegularExpression(u"Download (.*) URL"_s, QRegularExpression::CaseInsensitiveOption),
         u"downloads:url"_s},
        {QRegularExpression(u"Meta: (.*)"_s, QRegularExpression::CaseInsensitiveOption),
         u"meta:"_s},
    };
    for (const auto& [pattern, field] : patterns) {
        const QRegularExpressionMatch match = pattern.match(header);
        if (match.hasMatch()) {
            return field + match.captured(1);
        }
    }
    static const QStringList keys = {u"id"_s,
                                     u"type"_s,
                                     u"sku"_s,
                                     u"global_unique_id"_s,
                                     u"mpn"_s,
                                     u"name"_s,
                                     u"published"_s,
                                     u"featured"_s,
                                     u"catalog_visibility"_s,
                                     u"short_description"_s,
                                     u"description"_s,
                                     u"regular_price"_s,
                                     u"sale_price"_s,
                                     u"tax_status"_s,
                                     u"tax_class"_s,
                                     u"stock_status"_s,
                                     u"stock_quantity"_s,
                                     u"backorders"_s,
                                     u"weight"_s,
                                     u"length"_s,
                                     u"width"_s,
                                     u"height"_s,
                                     u"category_ids"_s,
                                     u"tag_ids"_s,
                                     u"images"_s,
                                     u"parent_id"_s,
                                     u"product_url"_s,
                                     u"button_text"_s,
                                     u"menu_order"_s,
                                     u"purchase_note"_s};
    const QString lower = header.toLower();
    if (keys.contains(lower) || lower.startsWith(u"meta:"_s)) {
        return lower;
    }
    return {};
}

inline QString Description(const QString& value)
{
    QStringList parts = value.split(u"\\\\n"_s);
    for (QString& part : parts) {
        part.replace(u"\\n"_s, u"\n"_s);
    }
    return parts.join(u"\\n"_s);
}

// The categories of a "Categories" cell, each as its levels.
inline std::vector<QStringList> CategoryPaths(const QString& cell)
{
    std::vector<QStringList> paths;
    QString category;
    const auto take = [&] {
        QStringList levels;
        for (const QString& level : category.split(u'>')) {
            if (!level.trimmed().isEmpty()) {
                levels += level.trimmed();
            }
        }
        if (!levels.isEmpty()) {
            paths.push_back(levels);
        }
        category.clear();
    };
    for (qsizetype i = 0; i < cell.size(); ++i) {
        if (cell[i] == u'\\' && i + 1 < cell.size() && cell[i + 1] == u',') {
            category += u',';
            ++i;
        } else if (cell[i] == u',') {
            take();
        } else {
            category += cell[i];
        }
    }
    take();
    return paths;
}

// What the importer stores from an export file.
struct Import {
    QStringList headers;                      // as read, the mark taken off the first
    QStringList fields;                       // the field of each column; empty: none
    std::vector<QMap<QString, QString>> rows; // field -> value, per data row
};

inline Import Read(const QByteArray& file)
{
    Import read;
    const std::vector<std::vector<QByteArray>> records = ReadCsv(file);
    if (records.empty()) {
        return read;
    }
    for (const QByteArray& cell : records.front()) {
        read.headers += QString::fromUtf8(cell);
    }
    if (!read.headers.isEmpty() && read.headers.front().startsWith(QChar(0xFEFF))) {
        read.headers.front().remove(0, 1);
    }
    for (const QString& header : read.headers) {
        read.fields += FieldOf(header);
    }
    for (std::size_t r = 1; r < records.size(); ++r) {
        QMap<QString, QString> row;
        for (qsizetype c = 0; c < read.fields.size(); ++c) {
            const QString& field = read.fields[c];
            if (field.isEmpty()) {
                continue;
            }
            const QString value = static_cast<std::size_t>(c) < records[r].size()
                                      ? QString::fromUtf8(records[r][static_cast<std::size_t>(c)])
                                      : QString();
            row[field] = field == u"description"_s || field == u"short_description"_s
                             ? Description(value)
                             : value;
        }
        read.rows.push_back(row);
    }
    return read;
}

// An attribute of a stored product, as the importer makes it from a row.
struct Attribute {
    QString name;
    QStringList values;
    bool visible = false;
    bool global = false;
    QString defaultValue;
    bool usedForVariations = false; // on a variable product: its default is one of the values
    friend bool operator==(const Attribute&, const Attribute&) = default;
};

// The values of an attribute's value cell.
inline QStringList AttributeValues(const QString& cell)
{
    QStringList values;
    for (QString value : QString(cell).replace(u"\\,"_s, QChar(0xE000)).split(u',')) {
        value = value.replace(QChar(0xE000), u',').trimmed();
        if (!value.isEmpty()) {
            values += value;
        }
    }
    return values;
}

// The attributes of a row read by Read, in the order of their numbers.
inline std::vector<Attribute> Attributes(const QMap<QString, QString>& row)
{
    QMap<int, Attribute> byNumber;
    for (auto it = row.begin(); it != row.end(); ++it) {
        const QString& key = it.key();
        if (!key.startsWith(u"attributes:"_s)) {
            continue;
        }
        const QString kind = key.mid(11).remove(QRegularExpression(u"[0-9]+$"_s));
        const int number = key.mid(11 + kind.size()).toInt();
        Attribute& attribute = byNumber[number];
        if (kind == u"name"_s) {
            attribute.name = it.value();
        } else if (kind == u"value"_s) {
            attribute.values = AttributeValues(it.value());
        } else if (kind == u"visible"_s) {
            attribute.visible = it.value() == u"1"_s;
        } else if (kind == u"taxonomy"_s) {
            attribute.global = it.value() == u"1"_s;
        } else if (kind == u"default"_s) {
            attribute.defaultValue = it.value().trimmed();
        }
    }
    const bool variable = row.value(u"type"_s).split(u',').contains(u"variable"_s);
    std::vector<Attribute> attributes;
    for (Attribute& attribute : byNumber) {
        if (attribute.name.isEmpty() || (attribute.global && attribute.values.isEmpty())) {
            continue;
        }
        attribute.usedForVariations = variable && !attribute.defaultValue.isEmpty() &&
                                      attribute.values.contains(attribute.defaultValue);
        attributes.push_back(attribute);
    }
    return attributes;
}

} // namespace woo
