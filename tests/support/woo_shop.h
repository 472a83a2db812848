#pragma once

// A small shop as WooCommerce's product importer leaves it, import after
// import, stated from its rules (feeds.md, and what ../shared/woo/read
// shows of its code), not from this program's code:
//
// - A product is found by its SKU, trimmed (the importer cleans the text).
// - Without "Update existing products" a row whose SKU the shop has is
//   skipped, a draft counting as one the shop has; with it, a row whose SKU
//   the shop has not is skipped.
// - A new product takes the fields of its row; an update sets only the
//   fields of the columns the file has, and leaves every other field.
// - "Published": 1 published, 0 private, -1 draft, 2 pending review, an
//   empty cell or another number a draft; without the column a new
//   product is published and an update leaves the status.
// - Categories: levels at ">", each trimmed.
// - A row of "Type" variation is a variation of the product whose SKU its
//   "Parent" names; a new one is made only when that product is in the
//   shop and variable (the importer refuses it otherwise), also with
//   "Update existing products". On a row of "Type" variation "Published"
//   -1 publishes it (the importer's fix for variations); 0 makes it private,
//   which is how a variation is disabled.
// - A variation whose row names an attribute its product has not (a global
//   attribute without values is none) is refused whole, new or not
//   (set_variation_data in abstract-wc-product-importer.php: "the parent's
//   declared attributes").

#include "woo_reading.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <map>

namespace woo {

struct Product {
    QMap<QString, QString> fields; // as the importer stores them, without the status
    QString status;                // "publish", "private", "draft", "pending"
    bool operator==(const Product&) const = default;
};

inline QString StatusOf(const QString& published)
{
    bool number = false;
    const int value = published.trimmed().toInt(&number);
    if (!number) {
        return u"draft"_s;
    }
    switch (value) {
    case 1:
        return u"publish"_s;
    case 0:
        return u"private"_s;
    case 2:
        return u"pending"_s;
    default:
        return u"draft"_s;
    }
}

inline QString CategoryPath(const QString& value)
{
    QStringList levels = value.split(u'>');
    for (QString& level : levels) {
        level = level.trimmed();
    }
    return levels.join(u" > "_s);
}

class Shop {
public:
    // Imports one export file, with or without "Update existing products".
    void Import(const QByteArray& file, bool updateExisting)
    {
        const woo::Import read = Read(file);
        const bool hasPublished = read.fields.contains(u"published"_s);
        for (QMap<QString, QString> row : read.rows) {
            const QString sku = row.value(u"sku"_s).trimmed();
            const bool exists = products.contains(sku);
            const bool variation =
                row.value(u"type"_s).split(u',').contains(u"variation"_s, Qt::CaseInsensitive);
            const bool newVariation = variation && !exists;
            if (sku.isEmpty() || (exists != updateExisting && !newVariation)) {
                continue;
            }
            if (newVariation) {
                const auto parent = products.find(row.value(u"parent_id"_s).trimmed());
                if (parent == products.end() ||
                    !parent->second.fields.value(u"type"_s).contains(u"variable"_s)) {
                    continue;
                }
            }
            if (variation && !NamesOnlyAttributesOfItsProduct(row)) {
                continue;
            }
            Product& product = products[sku];
            if (!exists) {
                product.status = u"publish"_s;
            }
            if (hasPublished) {
                product.status = StatusOf(row.value(u"published"_s));
                if (variation && row.value(u"published"_s).trimmed() == u"-1"_s) {
                    product.status = u"publish"_s;
                }
            }
            row.remove(u"published"_s);
            row[u"sku"_s] = sku;
            if (row.contains(u"category_ids"_s)) {
                row[u"category_ids"_s] = CategoryPath(row[u"category_ids"_s]);
            }
            for (auto it = row.cbegin(); it != row.cend(); ++it) {
                product.fields[it.key()] = it.value();
            }
        }
    }

    std::map<QString, Product> products;

private:
    [[nodiscard]] bool NamesOnlyAttributesOfItsProduct(const QMap<QString, QString>& row) const
    {
        const auto parent = products.find(row.value(u"parent_id"_s).trimmed());
        QStringList declared;
        if (parent != products.end()) {
            for (const Attribute& attribute : Attributes(parent->second.fields)) {
                declared += attribute.name.toLower();
            }
        }
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            if (it.key().startsWith(u"attributes:name"_s) && !it.value().trimmed().isEmpty() &&
                !declared.contains(it.value().trimmed().toLower())) {
                return false;
            }
        }
        return true;
    }
};

} // namespace woo
