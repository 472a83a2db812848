#pragma once

#include "csv/csv_export.h"
#include "csv/folder_commit.h"
#include "csv/folder_lock.h"
#include "model/error.h"
#include "model/progress.h"
#include "session/last_export.h"
#include "steps/export_settings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tabulon {

class Grid;

// What an export of "nur Änderungen" found against the last export.
struct ChangeCounts {
    qint64 added = 0;
    qint64 changed = 0;
    qint64 removed = 0;
    qint64 unchanged = 0;
    qint64 back = 0; // removed by an earlier export and here again: with the changed rows
};

// How an export went, for what the user is told.
struct ExportOutcome {
    QString folder; // absolute
    QString file;   // a whole export: export.csv, absolute
    int splitParts = 0;
    QStringList staleParts; // files of an earlier export that could not be removed
    // Only the changes were written (against the export of `since`).
    std::optional<ChangeCounts> changes;
    QDateTime since;
    // The columns compared differ from the last export's: every row counts
    // as changed.
    bool columnsChanged = false;
    // A whole export with the state of the last one still read for its keys:
    // the products gone since it (in export_entfernt.csv) and those back.
    QDateTime removedSince;
    qint64 removed = 0;
    qint64 back = 0;
    // Where the files of the last export of changes were kept; empty: none.
    QString keptIn;
    // Changes were asked for but everything was written: why.
    QString wholeBecause;
    // The columns the last export had that this one lacks (GoneColumns).
    QStringList columnsGone;
    // The state written for the next export of changes, absolute; empty when
    // none could be written, then `noStateBecause` says why.
    QString statePath;
    QString noStateBecause;
    // "nur zugeordnete Kategorien": the data rows left out.
    qint64 leftOutUnmapped = 0;
    // An export killed while it put its files into the folder, found first.
    RecoveredCommit recovered;
    // The folder, held until the run ends well (EndExport).
    std::shared_ptr<ExportFolderLock> folderHeld;
};

// An export that would remove more of the last export's products than
// ExportSettings::removeLimit allows: nothing was written.
class RemovalRefused : public Error {
public:
    RemovalRefused(qint64 removing, qint64 products, bool noRows, int limit);
    [[nodiscard]] qint64 Removing() const noexcept { return m_removing; }
    [[nodiscard]] qint64 Products() const noexcept { return m_products; }
    // "5.099 von 5.099 Produkten würden entfernt (…)." without what the
    // message adds (that nothing was written).
    [[nodiscard]] const QString& Reason() const noexcept { return m_reason; }

private:
    RemovalRefused(QString reason, qint64 removing, qint64 products);
    static QString ReasonText(qint64 removing, qint64 products, bool noRows, int limit);
    QString m_reason;
    qint64 m_removing;
    qint64 m_products;
};

// An export of changes in which most rows changed only in their letters
// beyond ASCII (the feed read in another encoding than the last, most
// likely), and ExportSettings::allowLetterChanges not given: nothing was
// written.
class LettersRefused : public Error {
public:
    LettersRefused(qint64 changed, qint64 rows);
    // "2.950 von 3.000 Produkten haben sich nur in Buchstaben wie ä, ö, ü
    // geändert (…)." without what the message adds.
    [[nodiscard]] const QString& Reason() const noexcept { return m_reason; }

private:
    LettersRefused(QString reason);
    QString m_reason;
};

// Writes `table` into `folder` as `settings` ask: for WooCommerce in its
// importer's form (WooCommerceTable), otherwise as it stands.
//
// A whole export writes export.csv (see ExportTable). With "nur Änderungen"
// and a state of the last export into the folder for the same importer,
// table and key column (known by its header), only the rows whose compared
// cells differ from it are written: for WooCommerce export_neu.csv (new
// keys), export_geaendert.csv (changed rows, and the keys removed before
// that are back) and export_entfernt.csv (the keys that are gone, "SKU" and
// "Published" -1), every row with "Published" (1 where it has none); for
// the plugin export.csv (new, changed and back) and export_entfernt.csv
// (the key column of the rows that are gone). The compared cells are those
// of the columns with a role for WooCommerce, every column for the plugin,
// by their headers, so that the order of the columns changes nothing.
// Without such a state it writes everything and says why; when the last
// state can still be read for its keys, the products gone since go into
// export_entfernt.csv all the same. A row's key is the text of the
// "Schlüsselspalte" or else of the column with the role SKU; changes are
// refused (nothing written, the message names the rows) when there is no
// key column or a row's key is empty or stood in an earlier row. An export
// that would remove more of the last export's products than
// `settings.removeLimit` allows throws RemovalRefused and writes nothing.
//
// The files of the other kind an earlier export left are removed, so that
// the folder holds exactly this export's files; the files of the last
// export of changes are kept in "frueher" first. Every file, and the state
// of this export for the next time (kExportStateFile), goes into place in
// one FolderCommit: a run killed on the way leaves the last export or a
// journal that the next run carries out first. A failed or cancelled
// export leaves the last one. Nothing when cancelled. `now` is the time the
// state records.
[[nodiscard]] std::optional<ExportOutcome>
RunExport(const Grid& table, const ExportSettings& settings, const QString& folder,
          const Progress& progress = {}, const QDateTime& now = QDateTime::currentDateTime());

// What became of an export into `folder` that was killed while it put its
// files in place (RecoverExportFolder), as the user is told; empty when
// there was none.
[[nodiscard]] QString RecoveredNotice(const RecoveredCommit& recovered, const QString& folder);

// At the start of the window or the batch: what a killed export left in
// `folder` is undone or finished, unless another run holds the folder now
// (its export will). The notice of it; empty when there was none.
[[nodiscard]] QString RecoverAtStart(const QString& folder);

// The run that made the export `outcome` tells of ends well, its user told
// (the window once the export is written, the batch before it ends with 0): the
// export holds for good and the folder is free for the next run. An export
// whose run ends otherwise counts as killed once its files were in place:
// the next export sends its changes again.
void EndExport(ExportOutcome& outcome);

// What the user is told of a completed export, in order: the split's notice
// when a split was asked for, then what was written where and the state.
[[nodiscard]] QStringList ExportNotices(const ExportSettings& settings,
                                        const ExportOutcome& outcome);

} // namespace tabulon
