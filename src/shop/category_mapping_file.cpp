/*
 * Turns category files into mappings and path lists, and mappings back into files. Each reader
 * loads the whole file and hands its bytes, with the path as the name for messages, to a parser
 * that needs no disk. CSV bytes become a table whose columns are found by their header, while a
 * text list is cut into lines. Shop categories gather in one set, which brings order and drops
 * duplicates. Failures leave as exceptions with a German message.
 */
#include "shop/category_mapping_file.h"

#include "csv/csv_import.h"
#include "csv/header_numbers.h"
#include "model/encodings.h"
#include "model/error.h"
#include "model/system_errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <set>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// A mapping or a shop's list of categories is small: a bigger file is
// something else.
constexpr qint64 kMaxFile = 256 * 1024 * 1024;

QString ShownName(const QString& name)
{
    return QDir::toNativeSeparators(name);
}

QByteArray ReadWhole(const QString& path, const QString& what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw CannotOpenFileError(path, FileErrorText(file));
    }
    // The size is checked before the read, so that an oversized file is refused without being
    // loaded. Exactly 256 MB still passes.
    if (file.size() > kMaxFile) {
        throw Error(u"%1 %2 ist zu groß (mehr als 256 MB)."_s.arg(what, ShownName(path)));
    }
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got when reading fails, so without this check a half-read file
    // would be parsed as a shorter one.
    if (file.error() != QFileDevice::NoError) {
        throw CannotOpenFileError(path, FileErrorText(file));
    }
    return bytes;
}

// The table of a small CSV file, its header numbered as a load numbers it.
Grid TableOf(std::string_view bytes, const QString& name)
{
    ImportOptions options;
    options.separator = ';';
    std::optional<ImportResult> result = ImportCsvBytes(bytes, options, name);
    // When the import yields no result, a table of one cell stands in, so that callers can ask for
    // row 0 and column 0 in either case.
    return result ? std::move(result->table) : Grid(1, 1);
}

QString Cell(const Grid& table, int column, int row)
{
    // A byte-order mark is no part of a name (a spreadsheet may leave one in
    // a cell), nor are the spaces around it.
    QString text = table.Cells(column, row);
    text.remove(QChar(0xFEFF));
    return text.trimmed();
}

// The column whose header is one of `names` (without regard to case); -1
// for none.
int ColumnNamed(const Grid& table, const QStringList& names)
{
    // The leftmost matching column wins when a header occurs twice.
    for (int c = 0; c < table.ColCount(); ++c) {
        if (names.contains(RecordedHeader(table, c).trimmed(), Qt::CaseInsensitive)) {
            return c;
        }
    }
    return -1;
}

// A field of the file as a spreadsheet program reads it back.
QString CsvField(const QString& text)
{
    // Spaces at the ends also call for quotes, as a program reading the file might drop them.
    // Inner quotes are doubled: a"b becomes "a""b".
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r') && text.trimmed() == text) {
        return text;
    }
    return u'"' + QString(text).replace(u"\""_s, u"\"\""_s) + u'"';
}

// Adds the path of `levels` and every path above it.
void AddWithParents(const std::vector<std::string_view>& levels, std::set<QString>& paths)
{
    // Takes ever longer beginnings of the path: the levels Herren, Schuhe add "Herren" and then
    // "Herren > Schuhe". No levels add nothing.
    for (std::size_t count = 1; count <= levels.size(); ++count) {
        paths.insert(
            ShownCategoryPath({levels.begin(), levels.begin() + static_cast<long>(count)}));
    }
}

// The categories of a WooCommerce "Categories" cell: "," between them,
// "\," a comma inside a name.
void AddWooCommerceCategories(std::string_view cell, std::set<QString>& paths)
{
    std::string category;
    const auto Take = [&] {
        AddWithParents(CategoryLevels(category, '>'), paths);
        category.clear();
    };
    for (std::size_t i = 0; i < cell.size(); ++i) {
        // Only a backslash directly before a comma is an escape; any other backslash stays in the
        // name. The cell "A > B, C\, D" gives the two categories "A > B" and "C, D".
        if (cell[i] == '\\' && i + 1 < cell.size() && cell[i + 1] == ',') {
            category.push_back(',');
            ++i;
        } else if (cell[i] == ',') {
            Take();
        } else {
            category.push_back(cell[i]);
        }
    }
    // The last category has no comma after it, so it is taken here.
    Take();
}

} // namespace

// Row 0 holds the headers and both columns must be there. Rows without a shop path are skipped, so
// an entry's index says nothing about its row; `lines` keeps the row of each entry for the
// messages.
CategoryMapping ParseCategoryMapping(std::string_view bytes, const QString& name)
{
    const Grid table = TableOf(bytes, name);
    const int supplier = ColumnNamed(table, {u"Lieferant"_s});
    const int shop = ColumnNamed(table, {u"Shop"_s});
    if (supplier < 0 || shop < 0) {
        throw Error(
            u"Die Zuordnung %1 hat in der ersten Zeile keine Spalten \"Lieferant\" und \"Shop\"."_s
                .arg(ShownName(name)));
    }
    std::vector<CategoryMapping::Entry> entries;
    std::vector<int> lines;
    for (int row = 1; row < table.RowCount(); ++row) {
        CategoryMapping::Entry entry{Cell(table, supplier, row), Cell(table, shop, row)};
        if (entry.shop.isEmpty() && entry.supplier.isEmpty()) {
            continue; // an empty line of the spreadsheet
        }
        if (entry.shop.isEmpty()) {
            continue; // no entry yet: the category stays
        }
        entries.push_back(std::move(entry));
        lines.push_back(row + 1);
    }
    // The function that names an entry's place refers to `lines` and `name` of this call, so it
    // may be used only while the call runs.
    return CategoryMapping(std::move(entries), [&](int k) {
        return u"Zuordnung %1, Zeile %2"_s.arg(ShownName(name))
            .arg(lines[static_cast<std::size_t>(k)]);
    });
}

CategoryMapping ReadCategoryMappingFile(const QString& path)
{
    const QByteArray bytes = ReadWhole(path, u"Die Zuordnung"_s);
    return ParseCategoryMapping({bytes.constData(), static_cast<std::size_t>(bytes.size())}, path);
}

QByteArray CategoryMappingBytes(const std::vector<CategoryMapping::Entry>& entries)
{
    QString text = u"\uFEFFLieferant;Shop\r\n"_s;
    for (const CategoryMapping::Entry& entry : entries) {
        text += CsvField(entry.supplier) + u';' + CsvField(entry.shop) + u"\r\n"_s;
    }
    return text.toUtf8();
}

void WriteCategoryMappingFile(const QString& path,
                              const std::vector<CategoryMapping::Entry>& entries)
{
    QSaveFile file(path);
    const QByteArray bytes = CategoryMappingBytes(entries);
    // QSaveFile writes to a temporary file and puts it in place of `path` on commit. The order of
    // the conditions matters: a failed open or a short write never reaches commit, and an existing
    // file keeps its content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw CannotCreateFileError(path, FileErrorText(file));
    }
}

QStringList ParseShopCategories(std::string_view bytes, const QString& name)
{
    std::set<QString> paths;
    // The ending of `name` alone chooses between lines and CSV, so a caller passing bytes must
    // give a fitting name.
    const bool text = QFileInfo(name).suffix().compare(u"txt"_s, Qt::CaseInsensitive) == 0;
    if (text) {
        // One path a line, whatever stands in it: no fields to part.
        if (bytes.starts_with("\xEF\xBB\xBF")) {
            bytes.remove_prefix(3);
        }
        std::string utf8;
        // The encoding is decided for the file as a whole: one invalid UTF-8 sequence makes all of
        // it Windows-1252.
        if (ValidUtf8Prefix(bytes) == bytes.size()) {
            utf8.assign(bytes);
        } else {
            AppendWindows1252AsUtf8(bytes, utf8);
        }
        std::string_view rest = utf8;
        while (!rest.empty()) {
            // The last line may lack its line feed; find then gives npos, and both minima stop at
            // the end of the text instead of running past it.
            const std::size_t end = std::min(rest.find('\n'), rest.size());
            const std::string_view path = rest.substr(0, end);
            rest.remove_prefix(std::min(end + 1, rest.size()));
            // The separator is chosen for each line by itself. Where both signs occur, ">" parts
            // the levels and "|" stays in the name.
            AddWithParents(
                CategoryLevels(path, path.find('>') != std::string_view::npos ? '>' : '|'), paths);
        }
    } else {
        const Grid table = TableOf(bytes, name);
        const int woo = ColumnNamed(table, {u"Categories"_s, u"Kategorien"_s});
        // A WooCommerce column goes before a "Shop" column. With neither, column 0 is read.
        const int shop = woo >= 0 ? -1 : ColumnNamed(table, {u"Shop"_s});
        const int column = woo >= 0 ? woo : std::max(shop, 0);
        // Row 0 is skipped only when a known header was found in it; otherwise it is already a
        // category.
        for (int row = woo >= 0 || shop >= 0 ? 1 : 0; row < table.RowCount(); ++row) {
            const std::string_view cell = table.CellUtf8(column, row);
            if (woo >= 0) {
                AddWooCommerceCategories(cell, paths);
            } else {
                AddWithParents(
                    CategoryLevels(cell, cell.find('>') != std::string_view::npos ? '>' : '|'),
                    paths);
            }
        }
    }
    // The set sorts by character code, so capitals come before small letters ("Z" before "a").
    return {paths.begin(), paths.end()};
}

QStringList ReadShopCategories(const QString& path)
{
    const QByteArray bytes = ReadWhole(path, u"Die Liste der Shop-Kategorien"_s);
    return ParseShopCategories({bytes.constData(), static_cast<std::size_t>(bytes.size())}, path);
}

} // namespace tabulon
