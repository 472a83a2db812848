#pragma once

#include "shop/export_state.h"
#include "shop/importer.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <string>

namespace tabulon {

class FolderCommit;
class Grid;

// The last export into a folder, as its state tells it, for the next one.

// The folder in the export folder that keeps the files of earlier exports
// of changes, one folder each, named by the export's time.
inline constexpr char16_t kKeptFolder[] = u"frueher";
// How many exports of changes it keeps.
inline constexpr int kKeptExports = 10;

// "der Exportstand <path> <problem>": the state file named in a notice.
[[nodiscard]] QString StateProblem(const QString& path, const QString& problem);

// The state file `path` as read: nothing when there is none or it cannot be
// read, and `why` says why.
[[nodiscard]] std::optional<ExportState> ReadState(const QString& path, QString& why);

// How the last export's state serves this one.
enum class StateUse {
    None,        // not at all
    RemovedKeys, // for the keys it removed, which stay removed (drafts in the shop)
    Keys,        // for its keys: the products gone since are removed
    Changes,     // for an export of the changes
};

// The header of the key column of the export `last` tells of, without the
// load's " (n)" (which a state of 0.7 kept).
[[nodiscard]] std::string KeyHeaderOf(const ExportState& last);

// The key column `column` of `table` holds the keys of `last` although its
// header is another (the supplier renamed it): most of its keys are keys
// `last` knows.
[[nodiscard]] bool HoldsKeysOf(const ExportState& last, const Grid& table, int column);

// What the state `last` (read from `path`) is good for in an export for
// `importer` of the filtered data or not, whose key column has the header
// `keyHeader` (without the load's " (n)"); `why` says why it is not good for
// changes.
[[nodiscard]] StateUse UseOf(const ExportState& last, Importer importer, bool filtered,
                             const std::string& keyHeader, const QString& path, QString& why);

// The columns the export `last` compared that an export comparing `columns`
// (the names ComparedColumns gives) lacks, each as the user is told: the
// supplier dropped it, and the shop keeps what it has of it ("Spalte
// "Beschreibung" (Description) fehlt seit dem letzten Export: der Shop
// behält die Beschreibungen, die er hat."). For WooCommerce the columns of
// a role (not the attributes, whose numbers move); none when `last` is of
// another importer or version.
[[nodiscard]] QStringList GoneColumns(const ExportState& last, Importer importer,
                                      const std::string& columns);

// Where the files of an export written at `written` are kept once the next
// export of changes replaces them: "frueher/2026-12-09_03-00-00".
[[nodiscard]] QString KeptFolder(const QDateTime& written);
// The same, for a folder not kept in `folder` yet: two exports in one second
// keep apart ("…_2", "…_3").
[[nodiscard]] QString FreeKeptFolder(const QString& folder, const QDateTime& written);
// The folders kept in `folder`'s "frueher", by name, oldest first: by their
// time, then by the number after it.
[[nodiscard]] QStringList KeptFolders(const QString& folder);

// The files `names` of `folder`, the export before this one (written at
// `written`, or else when its newest file was), go into a folder of their
// own in "frueher" with `commit`, and the oldest kept beyond ten go.
// Answers that folder (below `folder`); empty when there was nothing.
QString KeepEarlierExport(FolderCommit& commit, const QString& folder, const QStringList& names,
                          const std::optional<QDateTime>& written);

} // namespace tabulon
