/*
 * Puts the result of an export into German sentences, and recovers an interrupted export at
 * program start. ExportNotices returns up to two separate notices, on a recovery and on split
 * files, followed by one main text that grows line by line from the fields of the outcome. Whether
 * `outcome.changes` is set decides between the wording for an export of changes and the one for a
 * whole export. RecoveredNotice serves both ExportNotices and RecoverAtStart, and an empty string
 * from it means there is nothing to tell.
 */
#include "session/export_run.h"

#include "csv/folder_lock.h"
#include "model/error.h"
#include "model/integer_text.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// `outcome.changes` must be set: it is read here without a check, and ExportNotices calls this
// only after testing it.
QString ChangesText(Importer importer, const ExportOutcome& outcome)
{
    const ChangeCounts& c = *outcome.changes;
    QString text = u"Nur Änderungen seit dem Export vom %1: "_s.arg(
        outcome.since.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s));
    // Products that came back count as a change too, so all four numbers must be 0 for this
    // wording.
    if (c.added == 0 && c.changed == 0 && c.removed == 0 && c.back == 0) {
        return text + u"keine Änderungen, %1 unverändert; die Dateien enthalten nur die "
                      "Überschriften."_s.arg(GroupedNumber(c.unchanged));
    }
    // Brings its own comma, so that it can vanish from the sentence: "2 neu, 3 geändert, 1 wieder
    // da, 4 entfernt" or "2 neu, 3 geändert, 4 entfernt".
    const QString back = c.back > 0 ? u", %1 wieder da"_s.arg(GroupedNumber(c.back)) : QString();
    if (importer == Importer::WooCommerce) {
        // The changed file first: a product that becomes variable has its
        // attributes before its new variations come; the new products go
        // with it too, for those the shop holds already (as drafts).
        return text + u"%1 neu, %2 geändert%3, %4 entfernt, %5 unverändert. In dieser Folge "
                      "importieren: export_geaendert.csv mit \"Vorhandene Produkte "
                      "aktualisieren\" (die geänderten und die neuen Produkte; neue, die der "
                      "Shop noch nicht hat, überspringt er dabei), dann export_neu.csv ohne, "
                      "dann export_entfernt.csv mit."_s.arg(
                          GroupedNumber(c.added), GroupedNumber(c.changed), back,
                          GroupedNumber(c.removed), GroupedNumber(c.unchanged));
    }
    // arg() belongs to the literal alone, not to `text`, so the date already filled in is not
    // searched for place markers again.
    return text + u"%1 neu und %2 geändert%3 (export.csv), %4 entfernt (export_entfernt.csv), "
                  "%5 unverändert."_s.arg(GroupedNumber(c.added), GroupedNumber(c.changed), back,
                                          GroupedNumber(c.removed), GroupedNumber(c.unchanged));
}

} // namespace

QString RecoveredNotice(const RecoveredCommit& recovered, const QString& folder)
{
    if (recovered.outcome == RecoveredCommit::Outcome::None) {
        return {};
    }
    // The time of the interrupted export may be unknown; the sentence then does without it.
    const QString which = recovered.when.isValid()
                              ? u"Ein Export vom %1"_s.arg(
                                    recovered.when.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s))
                              : u"Ein Export"_s;
    // Both values go in with one call of arg(): a folder whose name contains "%1" or "%2" would
    // otherwise have that part replaced by the next value.
    const QString head = u"%1 in den Ordner %2 wurde abgebrochen, als er seine Dateien "
                         "ablegte"_s.arg(which, QDir::toNativeSeparators(folder));
    if (recovered.outcome == RecoveredCommit::Outcome::Undone) {
        return head + u", und ist zurückgenommen: dort liegen wieder die Dateien und der "
                      "Exportstand des Exports davor. Der nächste Export mit \"nur "
                      "Änderungen\" schickt seine Änderungen noch einmal."_s;
    }
    // Reached for an outcome that is neither None nor Undone: the export was completed, not taken
    // back.
    return head + u", als sein Exportstand schon galt; seine Dateien sind jetzt vollständig. Der "
                  "nächste Export mit \"nur Änderungen\" schickt seine Änderungen noch einmal, "
                  "falls sie nicht importiert wurden."_s;
}

QStringList ExportNotices(const ExportSettings& settings, const ExportOutcome& outcome)
{
    QStringList notices;
    if (const QString recovered = RecoveredNotice(outcome.recovered, outcome.folder);
        !recovered.isEmpty()) {
        notices += recovered;
    }
    if (settings.split) {
        // The count of stale parts includes those RunExport adds from a recovery.
        notices += SplitNotice({outcome.file, outcome.splitParts, outcome.staleParts});
    }
    const bool woo = settings.importer == Importer::WooCommerce;
    QString text;
    if (outcome.changes) {
        text = ChangesText(settings.importer, outcome);
        if (outcome.columnsChanged) {
            text += u" Die Spalten haben sich seit dem letzten Export geändert: jede Zeile, "
                    "deren Produkt noch da ist, zählt als geändert."_s;
        }
        text += u'\n' + u"Dateien unter :%1  gespeichert ..."_s.arg(
                            QDir::toNativeSeparators(outcome.folder));
    } else {
        // Set when changes were asked for but the whole table was written; it is the reason inside
        // the sentence and so carries no full stop of its own.
        if (!outcome.wholeBecause.isEmpty()) {
            text = u"Alles exportiert statt nur der Änderungen: %1.\n"_s.arg(outcome.wholeBecause);
        }
        text += ExportNotice(outcome.file);
        const QString importRemoved =
            woo ? u", mit \"Vorhandene Produkte aktualisieren\" importieren"_s : QString();
        // With a date the line appears even when nothing was removed, so the reader learns the
        // number is 0; without one it appears only for a number above 0.
        if (outcome.removedSince.isValid()) {
            text += u"\nSeit dem Export vom %1 entfernt: %2 (export_entfernt.csv%3)."_s.arg(
                outcome.removedSince.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s),
                GroupedNumber(outcome.removed), importRemoved);
        } else if (outcome.removed > 0) {
            // What a killed export may have sent and is gone now.
            text += u"\nEntfernt: %1 (export_entfernt.csv%2)."_s.arg(GroupedNumber(outcome.removed),
                                                                     importRemoved);
        }
        // Still the branch of the whole export: changes were wanted, so the shop probably holds
        // products already, and one import would either add the new ones or update the old ones,
        // not both.
        if (woo && settings.onlyChanges) {
            text += u"\nIn einen Shop, der die Produkte schon hat, export.csv zweimal "
                    "importieren: einmal ohne und einmal mit \"Vorhandene Produkte "
                    "aktualisieren\" (das erste Mal kommen die neuen Produkte hinzu, das "
                    "zweite Mal werden die vorhandenen aktualisiert)."_s;
        }
    }
    for (const QString& gone : outcome.columnsGone) {
        text += u'\n' + gone;
    }
    if (!outcome.keptIn.isEmpty()) {
        text +=
            u"\nDie Dateien des Exports davor liegen unter %1 (falls ihr Import nicht "
            "gelaufen ist: erst sie importieren)."_s.arg(QDir::toNativeSeparators(outcome.keptIn));
    }
    // At most one of the two lines appears. When there is neither a path nor a reason, the state
    // is not mentioned.
    if (!outcome.statePath.isEmpty()) {
        text += u"\nExportstand für \"nur Änderungen\": %1"_s.arg(
            QDir::toNativeSeparators(outcome.statePath));
    } else if (!outcome.noStateBecause.isEmpty()) {
        text += u"\nKein Exportstand für \"nur Änderungen\" geschrieben: %1."_s.arg(
            outcome.noStateBecause);
    }
    // Said even when no product was left out, so that the filter's effect can be seen; exactly one
    // product takes the singular.
    if (settings.onlyMapped) {
        text += u"\nNur zugeordnete Kategorien: %1 nicht exportiert (ihre Kategorie hatte keinen "
                "Eintrag in der Zuordnung)."_s.arg(outcome.leftOutUnmapped == 1
                                                       ? u"1 Produkt"_s
                                                       : GroupedNumber(outcome.leftOutUnmapped) +
                                                             u" Produkte"_s);
    }
    notices += text;
    return notices;
}

QString RecoverAtStart(const QString& folder)
{
    // A folder that is not there is not created just to look for leftovers.
    if (!QFileInfo(folder).isDir()) {
        return {};
    }
    ExportFolderLock lock(folder);
    // Does not wait as RunExport does: when another run holds the folder, the start goes on
    // without a notice. The recovery needs the lock, because a running export's half-placed files
    // must not be taken for those of a killed one.
    if (!lock.TakeIfFree()) {
        return {};
    }
    try {
        // Only an Error ends quietly here; other exceptions reach the caller. The lock is held
        // until the function returns.
        return RecoveredNotice(RecoverExportFolder(folder), folder);
    } catch (const Error& e) {
        // What cannot be done now the next export tries again, and names.
        return {};
    }
}

} // namespace tabulon
