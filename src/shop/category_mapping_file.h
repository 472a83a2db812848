#pragma once

#include "columns/category_mapping.h"

#include <QString>
#include <QStringList>

#include <string_view>
#include <vector>

namespace tabulon {

// The file of a category mapping: a CSV file of two columns headed
// "Lieferant" and "Shop", one entry a line, as "Zuordnung speichern"
// writes it (UTF-8 with byte-order mark, ";" between the fields, CR LF) so
// that a spreadsheet program opens it as a table; the load reads what such
// a program saves of it too (",", ";" or tab, UTF-8 or Windows-1252).
// Other columns are notes and are left alone; a line whose shop path is
// empty is no entry (the category stays).

// The entries of the mapping file at `path`. Throws the German message,
// naming the file and the line, for a file that cannot be read, is no such
// table or holds a wrong entry (CategoryMapping).
[[nodiscard]] CategoryMapping ReadCategoryMappingFile(const QString& path);
// The same for the bytes of such a file; `name` stands for it in messages.
[[nodiscard]] CategoryMapping ParseCategoryMapping(std::string_view bytes, const QString& name);

// The bytes of the file of `entries`, and the file written at `path` as a
// whole (throws the message when it cannot be).
[[nodiscard]] QByteArray CategoryMappingBytes(const std::vector<CategoryMapping::Entry>& entries);
void WriteCategoryMappingFile(const QString& path,
                              const std::vector<CategoryMapping::Entry>& entries);

// The shop's own category paths from a file: the column "Categories" of a
// WooCommerce product export ("," between a product's categories, "\," a
// comma in a name, ">" between levels), the column "Shop" of a mapping, or
// else one path a line (a text file, or the first column of a CSV). Each
// path with every path above it ("Herren > Schuhe" and "Herren"), its
// levels joined by " > ", sorted, each once. Throws the message when the
// file cannot be read.
[[nodiscard]] QStringList ReadShopCategories(const QString& path);
[[nodiscard]] QStringList ParseShopCategories(std::string_view bytes, const QString& name);

} // namespace tabulon
