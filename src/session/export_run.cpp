/*
 * Carries out one export from the table to the finished outcome. RunExport filters the rows, looks
 * for the key column and converts the table where the importer needs it, and only then takes the
 * folder's lock, recovers what an earlier run left and calls WriteExport. A cancel comes back as
 * an empty optional, a refusal as an exception derived from Error. The lock travels inside the
 * outcome, so the folder stays held after RunExport returns, until EndExport finishes the commit
 * and lets go.
 */
#include "session/export_run.h"

#include "columns/category_mapping.h"

#include "csv/folder_commit.h"
#include "csv/folder_lock.h"
#include "model/error.h"
#include "model/grid.h"
#include "model/integer_text.h"
#include "session/export_keys.h"
#include "session/export_writer.h"
#include "shop/importer.h"

#include <QDir>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// "nur zugeordnete Kategorien": `table` without the data rows of a
// category the last "Kategorien zuordnen" had no entry for; `leftOut` the
// rows left out. Throws when no mapping ran or no column has the role
// Categories. Nothing when cancelled.
std::optional<Grid> RowsOfMappedCategories(const Grid& table, const ExportSettings& settings,
                                           qint64& leftOut, const Progress& progress)
{
    if (!settings.unmapped) {
        throw Error(u"\"nur zugeordnete Kategorien\" braucht eine Zuordnung: erst \"Kategorien "
                    "zuordnen\". Es wurde nichts exportiert."_s);
    }
    const int column = ColumnWithRole(settings.roles, Role::Categories);
    if (column < 0) {
        throw Error(u"\"nur zugeordnete Kategorien\": keine Spalte hat die Rolle \"Kategorien\". "
                    "Es wurde nichts exportiert."_s);
    }
    const std::vector<char> out = RowsWithUnmapped(table, column, *settings.unmapped);
    std::vector<int> kept;
    kept.reserve(out.size());
    for (int row = 0; row < table.RowCount(); ++row) {
        // The header stays whatever its flag says, so `leftOut` counts products alone. With five
        // rows and flags on rows 2 and 3, rows 0, 1 and 4 are kept and `leftOut` is 2.
        if (row == 0 || out[static_cast<std::size_t>(row)] == 0) {
            kept.push_back(row);
        }
    }
    leftOut = table.RowCount() - static_cast<qint64>(kept.size());
    Grid rows(table.ColCount(), static_cast<int>(kept.size()));
    if (!rows.CopyListedRowsFrom(table, kept, 0, progress)) {
        return std::nullopt;
    }
    return rows;
}

} // namespace

LettersRefused::LettersRefused(qint64 changed, qint64 rows)
    : LettersRefused(u"%1 von %2 Produkten haben sich seit dem letzten Export nur in Buchstaben "
                     "jenseits von ASCII geändert (ä, ö, ü, ß, €, …): ist die Datei diesmal in "
                     "einer anderen Kodierung gelesen als sonst (\"UTF-8\", \"Ansi\")?"_s.arg(
                         GroupedNumber(changed), GroupedNumber(rows)))
{
}

// The base class is built before the member, so `reason` is still whole when the message is made
// from it and may be moved afterwards. The member keeps the reason without the closing sentence.
LettersRefused::LettersRefused(QString reason)
    : Error(reason + u" Es wurde nichts exportiert; der Exportstand bleibt, wie er war."_s),
      m_reason(std::move(reason))
{
}

RemovalRefused::RemovalRefused(qint64 removing, qint64 products, bool noRows, int limit)
    : RemovalRefused(ReasonText(removing, products, noRows, limit), removing, products)
{
}

RemovalRefused::RemovalRefused(QString reason, qint64 removing, qint64 products)
    : Error(reason + u" Es wurde nichts exportiert; der Exportstand bleibt, wie er war."_s),
      m_reason(std::move(reason)), m_removing(removing), m_products(products)
{
}

// Runs while the arguments of the other constructor are being made, before the object has its base
// or members, so it must not use any of them.
QString RemovalRefused::ReasonText(qint64 removing, qint64 products, bool noRows, int limit)
{
    // An empty table outranks the percentage, and the limit then does not appear. With a limit of
    // 50 the other reason reads "mehr als 50 % der Produkte des letzten Exports".
    const QString why =
        noRows ? u"die Tabelle hat keine Datenzeile: eine abgebrochene Übertragung oder eine "
                 "gekürzte Datei?"_s
               : u"mehr als %1 % der Produkte des letzten Exports"_s.arg(limit);
    return u"%1 von %2 Produkten würden entfernt (%3)."_s.arg(GroupedNumber(removing),
                                                              GroupedNumber(products), why);
}

std::optional<ExportOutcome> RunExport(const Grid& table, const ExportSettings& settings,
                                       const QString& folder, const Progress& progress,
                                       const QDateTime& now)
{
    // Declared out here because `exported` below refers to it until the end of the function.
    std::optional<Grid> mappedOnly;
    qint64 leftOut = 0;
    if (settings.onlyMapped) {
        mappedOnly = RowsOfMappedCategories(table, settings, leftOut, progress);
        if (!mappedOnly) {
            return std::nullopt;
        }
    }
    const Grid& exported = mappedOnly ? *mappedOnly : table;
    // The filter drops rows but no columns, so the column number fits `table` as well. A missing
    // key stops the run only for "nur Änderungen"; otherwise `key` goes on to WriteExport with its
    // problem text.
    KeyColumn key = FindKeyColumn(exported, settings);
    if (settings.onlyChanges && key.column < 0) {
        throw Error(u"\"nur Änderungen\" braucht eine Schlüsselspalte: %1. Es wurde nichts "
                    "exportiert."_s.arg(key.problem));
    }
    std::optional<Grid> converted;
    // Without a conversion the writing gets the whole progress; with one, each takes half.
    Progress writing = progress;
    if (settings.importer == Importer::WooCommerce) {
        converted = WooCommerceTable(exported, settings.roles, settings.attributeNames,
                                     PartOf(progress, 0, 2));
        if (!converted) {
            return std::nullopt;
        }
        writing = PartOf(progress, 1, 2);
    }
    // Filter and conversion are done by now, so a cancel or refusal there leaves the folder
    // untouched, and other runs are not kept waiting for them.
    QDir().mkpath(folder);
    // One run at a time in a folder: another one's export waits.
    auto lock = std::make_shared<ExportFolderLock>(folder);
    if (!lock->Take(settings.folderWait, progress)) {
        return std::nullopt;
    }
    // What a killed export left is undone or finished first.
    const RecoveredCommit recovered = RecoverExportFolder(folder);
    // The table before conversion goes along with the one to be written, because `key` holds a
    // column number of the former.
    std::optional<ExportOutcome> outcome =
        WriteExport(exported, converted ? std::move(*converted) : exported, settings, folder,
                    std::move(key), now, writing);
    if (outcome) {
        outcome->staleParts += recovered.stale;
        outcome->recovered = recovered;
        outcome->leftOutUnmapped = leftOut;
        // Keeps the folder held beyond this function. On a cancel or an exception the pointer is
        // not handed on, and the lock object goes with it here.
        outcome->folderHeld = std::move(lock);
    }
    return outcome;
}

void EndExport(ExportOutcome& outcome)
{
    // The commit is finished while the folder is still held, so no other run can start in between.
    // A second call finds the pointer empty and does nothing.
    if (outcome.folderHeld) {
        FinishCommit(outcome.folder);
        outcome.folderHeld.reset();
    }
}

} // namespace tabulon
