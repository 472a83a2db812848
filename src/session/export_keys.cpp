#include "session/export_keys.h"

#include "csv/header_numbers.h"
#include "model/grid.h"
#include "model/integer_text.h"
#include "shop/export_state.h"
#include "shop/import_check.h"
#include "shop/importer.h"

#include <QStringList>

#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// The rows named in a message of keys that are empty or repeated.
constexpr int kNamedRows = 10;

// The rows whose key is empty or stood in an earlier row, one a line.
QString KeyProblemRows(const Grid& table, int column)
{
    QStringList lines;
    qint64 more = 0;
    table.ForEachCell(column, [&](int row, std::string_view cell) {
        if (row > 0 && KeyText(cell).empty()) {
            if (lines.size() < kNamedRows) {
                lines += u"Zeile %1: keine Artikelnummer"_s.arg(row);
            } else {
                ++more;
            }
        }
        return true;
    });
    for (const Finding& finding : RepeatedKeyFindings(table, column, kNamedRows + 1)) {
        if (lines.size() < kNamedRows) {
            lines += u"Zeile %1: %2"_s.arg(finding.row).arg(finding.text);
        } else {
            ++more;
        }
    }
    QString text = lines.join(u'\n');
    if (more > 0) {
        text += u"\n… und weitere"_s;
    }
    return text;
}

} // namespace

KeyColumn FindKeyColumn(const Grid& table, const ExportSettings& settings)
{
    const auto roleOf = [&](int column) {
        return column < static_cast<int>(settings.roles.size())
                   ? settings.roles[static_cast<std::size_t>(column)]
                   : Role::None;
    };
    if (settings.keyColumn.isEmpty()) {
        for (int c = 0; c < table.ColCount(); ++c) {
            if (roleOf(c) == Role::Sku) {
                return {c, {}};
            }
        }
        return {-1, u"keine Spalte hat die Rolle SKU (Artikelnummer), und keine "
                    "\"Schlüsselspalte\" ist angegeben"_s};
    }
    const std::optional<int> column = TryParseInteger(settings.keyColumn);
    if (!column) {
        return {-1,
                u"die \"Schlüsselspalte\" ist keine Spaltennummer: %1"_s.arg(settings.keyColumn)};
    }
    if (*column < 0 || *column >= table.ColCount()) {
        return {-1, u"die Schlüsselspalte %1 gibt es nicht"_s.arg(*column)};
    }
    if (settings.importer == Importer::WooCommerce && roleOf(*column) != Role::Sku) {
        return {-1, u"der WooCommerce-Importer erkennt ein Produkt an seiner Artikelnummer: die "
                    "Schlüsselspalte %1 braucht die Rolle SKU"_s.arg(*column)};
    }
    return {*column, {}};
}

Error KeyProblemError(const Grid& table, int column)
{
    return Error(u"\"nur Änderungen\" braucht in jeder Zeile eine eigene Artikelnummer in %1; es "
                 "wurde nichts exportiert.\n"_s.arg(FindingColumnText(table, column)) +
                 KeyProblemRows(table, column));
}

Grid RemovedTable(const std::vector<RemovedKey>& gone, Importer importer,
                  std::string_view keyHeader)
{
    const bool woo = importer == Importer::WooCommerce;
    Grid removed(woo ? 2 : 1, static_cast<int>(gone.size()) + 1);
    if (woo) {
        removed.SetCellUtf8(0, 0, WooCommerceHeader(Role::Sku).toStdString());
        removed.SetCellUtf8(1, 0, WooCommerceHeader(Role::Published).toStdString());
    } else {
        removed.SetCellUtf8(0, 0, keyHeader);
    }
    for (std::size_t i = 0; i < gone.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        removed.SetCellUtf8(0, row, gone[i].key);
        if (woo) {
            removed.SetCellUtf8(1, row, gone[i].variation ? "0" : "-1");
        }
    }
    return removed;
}

std::vector<int> ComparedColumns(const Grid& written, Importer importer, std::string& names)
{
    std::vector<std::pair<std::string, int>> byName;
    for (int c = 0; c < written.ColCount(); ++c) {
        if (importer == Importer::WooCommerce) {
            const std::string header(written.CellUtf8(c, 0));
            if (IsWooCommerceFieldHeader(header)) {
                byName.emplace_back(header, c);
            }
        } else {
            byName.emplace_back(RecordedHeader(written, c).toStdString(), c);
        }
    }
    std::ranges::stable_sort(byName, {}, &std::pair<std::string, int>::first);
    std::vector<int> columns;
    names.clear();
    for (const auto& [name, column] : byName) {
        names += name;
        names += '\n';
        columns.push_back(column);
    }
    return columns;
}

} // namespace tabulon
