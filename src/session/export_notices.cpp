/*
 * Puts the result of a finished export into German sentences for the user. ExportNotices first
 * adds the notice about split files, if any, and then one text whose lines depend on what the
 * outcome holds: counts of changes when only changes were written, otherwise the whole file and
 * why it was whole. The lines on kept files, the saved state and unmapped categories follow in
 * both cases.
 */
#include "session/export_run.h"

#include "model/integer_text.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// Reads outcome.changes without a check, so the caller must have made sure that it is set.
QString ChangesText(Importer importer, const ExportOutcome& outcome)
{
    const ChangeCounts& c = *outcome.changes;
    QString text = u"Nur Änderungen seit dem Export vom %1: "_s.arg(
        outcome.since.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s));
    if (c.added == 0 && c.changed == 0 && c.removed == 0 && c.back == 0) {
        return text + u"keine Änderungen, %1 unverändert; die Dateien enthalten nur die "
                      "Überschriften."_s.arg(GroupedNumber(c.unchanged));
    }
    // Products that are back are written to the file of the changed ones, so they are named right
    // after them, and only when there are some.
    const QString back = c.back > 0 ? u", %1 wieder da"_s.arg(GroupedNumber(c.back)) : QString();
    if (importer == Importer::WooCommerce) {
        // The words in brackets count the groups that need the update option: changed and removed
        // are "beide", with returned products "alle drei". With 5 changed, 2 back and 1 removed it
        // reads "5 geändert, 2 wieder da, 1 entfernt (alle drei mit …)".
        return text + u"%1 neu (export_neu.csv, ohne \"Vorhandene Produkte aktualisieren\" "
                      "importieren), %2 geändert%3, %4 entfernt (%5 mit \"Vorhandene Produkte "
                      "aktualisieren\"), %6 unverändert."_s.arg(
                          GroupedNumber(c.added), GroupedNumber(c.changed), back,
                          GroupedNumber(c.removed), c.back > 0 ? u"alle drei"_s : u"beide"_s,
                          GroupedNumber(c.unchanged));
    }
    return text + u"%1 neu und %2 geändert%3 (export.csv), %4 entfernt (export_entfernt.csv), "
                  "%5 unverändert."_s.arg(GroupedNumber(c.added), GroupedNumber(c.changed), back,
                                          GroupedNumber(c.removed), GroupedNumber(c.unchanged));
}

} // namespace

QStringList ExportNotices(const ExportSettings& settings, const ExportOutcome& outcome)
{
    QStringList notices;
    if (settings.split) {
        notices += SplitNotice({outcome.file, outcome.splitParts, outcome.staleParts});
    }
    const bool woo = settings.importer == Importer::WooCommerce;
    QString text;
    // `changes` is set only when the export compared itself with an earlier state and wrote the
    // differences; asking for onlyChanges is not enough, as the first such export has no state to
    // compare with.
    if (outcome.changes) {
        text = ChangesText(settings.importer, outcome);
        // The names of the compared columns go into the hash of a row, so a changed set of names
        // alters the hashes even where the cells are the same.
        if (outcome.columnsChanged) {
            text += u" Die Spalten haben sich seit dem letzten Export geändert: jede Zeile, "
                    "deren Produkt noch da ist, zählt als geändert."_s;
        }
        text += u'\n' + u"Dateien unter :%1  gespeichert ..."_s.arg(
                            QDir::toNativeSeparators(outcome.folder));
    } else {
        if (!outcome.wholeBecause.isEmpty()) {
            text = u"Alles exportiert statt nur der Änderungen: %1.\n"_s.arg(outcome.wholeBecause);
        }
        text += ExportNotice(outcome.file);
        // Valid only when a whole export still had an earlier state to compare with, and so wrote
        // a file of removed products.
        if (outcome.removedSince.isValid()) {
            text += u"\nSeit dem Export vom %1 entfernt: %2 (export_entfernt.csv%3)."_s.arg(
                outcome.removedSince.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s),
                GroupedNumber(outcome.removed),
                woo ? u", mit \"Vorhandene Produkte aktualisieren\" importieren"_s : QString());
        }
        // Reached when changes were asked for but everything was written: export.csv then mixes
        // new and existing products, hence the two imports.
        if (woo && settings.onlyChanges) {
            text += u"\nIn einen Shop, der die Produkte schon hat, export.csv zweimal "
                    "importieren: einmal ohne und einmal mit \"Vorhandene Produkte "
                    "aktualisieren\" (das erste Mal kommen die neuen Produkte hinzu, das "
                    "zweite Mal werden die vorhandenen aktualisiert)."_s;
        }
    }
    if (!outcome.keptIn.isEmpty()) {
        text +=
            u"\nDie Dateien des Exports davor liegen unter %1 (falls ihr Import nicht "
            "gelaufen ist: erst sie importieren)."_s.arg(QDir::toNativeSeparators(outcome.keptIn));
    }
    if (!outcome.statePath.isEmpty()) {
        text += u"\nExportstand für \"nur Änderungen\": %1"_s.arg(
            QDir::toNativeSeparators(outcome.statePath));
    } else if (!outcome.noStateBecause.isEmpty()) {
        text += u"\nKein Exportstand für \"nur Änderungen\" geschrieben: %1."_s.arg(
            outcome.noStateBecause);
    }
    // Said even when nothing was left out, so 0 gives "0 Produkte"; only 1 takes the singular.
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

} // namespace tabulon
