#pragma once

#include "commands/command_table.h"
#include "csv/csv_export.h"
#include "shop/importer.h"

#include <chrono>
#include <memory>
#include <vector>

namespace tabulon {

struct UnmappedCategories;

// What an export is asked to do, from the window's controls ("Export für:",
// the menu item, "teile die Daten bei:") or from the command line, and what
// saved steps record of it.
inline constexpr int kDefaultRemoveLimit = 25;
// How long an export waits for another run's export into the same folder.
inline constexpr std::chrono::milliseconds kFolderWait = std::chrono::minutes(10);

struct ExportSettings {
    Importer importer = Importer::Plugin;
    bool filtered = false; // the filtered data ("gefilterte Daten")
    bool split = false;    // also in files of `splitLines` lines
    SplitLines splitLines;
    // "nur Änderungen": only what changed since the last export into the
    // folder.
    bool onlyChanges = false;
    // "nur zugeordnete Kategorien": the rows of a category that had no entry
    // when "Kategorien zuordnen" ran stay out of the export.
    bool onlyMapped = false;
    // "Prüfen" first: with an error nothing is written (the window checks
    // every export for WooCommerce).
    bool check = false;
    // The categories the last "Kategorien zuordnen" left without an entry;
    // null when none ran (not recorded: the steps carry the mapping).
    std::shared_ptr<const UnmappedCategories> unmapped;
    // "Schlüsselspalte": the column whose text tells the rows apart, by
    // number as typed; empty: the column with the role SKU.
    QString keyColumn;
    // An export that would remove more than this share (in percent) of the
    // last export's products, or that has no data row while the last had
    // some, writes nothing (a feed cut short must not empty the shop).
    int removeLimit = kDefaultRemoveLimit;
    // An export of changes may change most rows in their letters beyond
    // ASCII alone (LettersRefused): the user said so.
    bool allowLetterChanges = false;
    // How long to wait while another run exports into the folder.
    std::chrono::milliseconds folderWait = kFolderWait;
    // The role of each column of the table, for WooCommerce's headers and
    // for the key (not recorded:
    // the steps carry the roles as they were given).
    std::vector<Role> roles;
    // The name of each column's attribute (ColumnRoles::attributes).
    std::vector<QString> attributeNames;
};

// `chosen`, the settings the window's controls or the batch's options chose
// (each set by its name), with the lines of a split and the key column as
// the fields "teile die Daten bei:" and "Schlüsselspalte" hold them.
[[nodiscard]] inline ExportSettings WithFields(ExportSettings chosen, const FieldTexts& fields)
{
    chosen.splitLines = SplitLines::Of(fields[FieldId::SplitLines]);
    chosen.keyColumn = fields[FieldId::KeyColumn].trimmed();
    return chosen;
}

} // namespace tabulon
