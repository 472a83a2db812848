/*
 * Runs a whole job from the command line: a product file is loaded, the steps change it, and the
 * result is checked if asked for and then exported. RunBatch drives this in a fixed order and
 * holds the Session and the field texts, which go first to the steps and then to the export
 * settings. Work that ends without a result is turned into an Error, so it leaves through the same
 * handlers as any other failure and gives the return value 1. The help text is built from the
 * tables of settings, fields and commands, framed by fixed text.
 */
#include "batch/batch.h"

#include "commands/command_table.h"
#include "csv/feed_file.h"
#include "model/error.h"
#include "model/grid.h"
#include "session/export_folder.h"
#include "session/export_run.h"
#include "session/session_check.h"
#include "session/session_steps.h"
#include "shop/import_check.h"
#include "steps/command_line.h"
#include "steps/settings_table.h"
#include "version.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

const QString kShortUsage = u"Aufruf: tabulonconverter-batch [OPTIONEN] DATEI\n"
                            "Alle Optionen: tabulonconverter-batch --help\n"_s;

// The fixed parts of the help are printed with the line breaks they have here; only the option
// lines built in Usage follow the width, so lines added here have to be kept short by hand.
const QString kUsageHead = uR"(Aufruf: tabulonconverter-batch [OPTIONEN] DATEI

Bereitet eine Produktliste ohne Fenster vor, wie es der Tabulonconverter tut:
DATEI wird wie mit "Laden" gelesen, dann laufen die Optionen von links nach
rechts (Felder setzen wie Eintippen, Befehle wie ein Klick), zuletzt wird wie
mit "alle Daten" exportiert. Jedes Feld beginnt mit dem Wert des Fensters.
)"_s;

const QString kUsageTail = uR"(
Arbeitsschritte (--schritte DATEI, *.schritte): eine UTF-8-Textdatei mit
einer Option je Zeile, wie oben, mit ihren Werten; ein Wert mit Leerzeichen
steht in "..."; eine Zeile, die mit # beginnt, ist ein Kommentar. Sie hält
Schritte und die Form des Exports (--teilen, --export-gefiltert, --utf8,
--ansi, --zufall, --export-fuer, --nur-aenderungen, --nur-zugeordnete,
--schluessel, --pruefen), nie eine DATEI, --ausgabe, --entfernen-bis oder
--zeichen-erlauben. Sagt eine Datei nichts zum Export, wird für das
Import-Plugin exportiert, alle Daten (das wird gemeldet).
Eine Spalte kann mit ihrer Überschrift stehen: --preisspalte 9=Preis ist
die Spalte "Preis" (an 9, als die Schritte gespeichert wurden), auch wenn
der Lieferant Spalten einfügt oder umstellt; 9=@4 ist die Spalte, die
Befehl 4 der Datei angehängt hat.
Fehlt eine solche Spalte oder steht sie mehrmals, läuft kein Schritt und
nichts wird geschrieben (Rückgabe 1).

--version zeigt die Version, --help diese Hilfe.

Meldungen gehen auf die Standardausgabe, Fehler auf die Standardfehlerausgabe.
Rückgabe: 0 fertig, 1 ein Befehl ist fehlgeschlagen (nichts exportiert),
2 falscher Aufruf.

)"_s;

// The example of a nightly run, as the system it runs on schedules one.
QString Example()
{
#if defined(_WIN32)
    return uR"(
Beispiel (jede Nacht um 3 Uhr als geplante Aufgabe, in der Eingabeaufforderung)
  schtasks /Create /SC DAILY /ST 03:00 /TN "Tabulonconverter Lieferant" /TR
    ""C:\Program Files\Tabulonconverter	abulonconverter-batch.exe" --ausgabe
    "C:\Shop\Import" --schritte "C:\Shop\lieferant.schritte"
    "C:\Shop\Lieferungen\lieferant.csv""
)"_s;
#else
    return uR"(
Beispiel (jede Nacht um 3 Uhr, mit crontab -e):
  0 3 * * * tabulonconverter-batch --utf8 --ausgabe /srv/shop/import \
      --db-erweitern --konvertiere --preisspalte 8 --preis-clean \
      --produktname-spalte 4 --tagge --zufall 1 --teilen 1500 \
      /srv/feeds/lieferant.csv
)"_s;
#endif
}

// `text` cut into lines of at most `width` characters between words, each
// after the first indented by `indent` spaces; a word longer than a line
// stands whole on its own.
QString Wrapped(const QString& text, qsizetype first, qsizetype indent, qsizetype width)
{
    QString out;
    // The column reached so far. `first` is where the caller's own text ends on the first line, so
    // that line gets less room when something already stands on it.
    qsizetype used = first;
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        // The 1 is the space before the word: at width 79 with 70 used, a word of 8 still fits
        // (79), one of 9 (80) starts a new line. The first word never breaks, which avoids an
        // empty line ahead of a very long one.
        if (i > 0 && used + 1 + word.size() > width) {
            out += u'\n' + QString(indent, u' ');
            used = indent;
        } else if (i > 0) {
            out += u' ';
            ++used;
        }
        out += word;
        used += word.size();
    }
    return out;
}

// "  --option VALUES   usage", the usage in a column of its own, wrapped at
// `width`.
QString UsageLine(const QString& option, const QString& valueNames, const QString& usage,
                  qsizetype width)
{
    // The longest head, its trailing space included, that shares a line with its usage. The usage
    // itself starts at column 27, so at least two more spaces follow such a head.
    constexpr qsizetype kColumn = 25;
    QString head = u"  "_s + option;
    if (!valueNames.isEmpty()) {
        head += u' ' + valueNames;
    }
    if (usage.isEmpty()) {
        return head + u'\n';
    }
    head += u' ';
    const qsizetype indent = kColumn + 2;
    // A head of 25 characters is padded to 27 and the usage follows on the same line. One of 26
    // stands alone, without its trailing space, and the usage starts on the next line at the same
    // column 27.
    if (head.size() > kColumn) {
        return head.chopped(1) + u'\n' + QString(indent, u' ') +
               Wrapped(usage, indent, indent, width) + u'\n';
    }
    return head.leftJustified(indent) + Wrapped(usage, indent, indent, width) + u'\n';
}

QString Usage(qsizetype width)
{
    QString text = kUsageHead + u"\nLaden und Export:\n"_s;
    for (const Setting& setting : Settings()) {
        if (setting.option.isEmpty()) {
            continue; // set by a field's option
        }
        text += UsageLine(setting.option, setting.valueNames, setting.usage, width);
    }
    text += u"\nFelder:\n"_s;
    for (const Field& field : Fields()) {
        text += UsageLine(field.option, field.valueName,
                          field.usage + u" ("_s +
                              (field.defaultText.isEmpty() ? u"leer"_s : field.defaultText) + u')',
                          width);
    }
    text += u"\nBefehle:\n"_s;
    for (const Command& command : Commands()) {
        // The option that fills a command's entry gets a line of its own, just ahead of the
        // command it belongs to.
        if (!command.entryOption.isEmpty()) {
            text +=
                UsageLine(command.entryOption, command.entryValueNames, command.entryUsage, width);
        }
        QString usage = u'"' + command.title + u'"';
        if (!command.usage.isEmpty()) {
            usage += u' ' + command.usage;
        }
        // Names the fields a command depends on by their options: title T, usage U and two fields
        // give "T" U; liest --a, --b.
        QStringList reads;
        for (const FieldId id : command.reads) {
            reads += FieldOf(id).option;
        }
        if (!reads.isEmpty()) {
            usage += u"; liest "_s + reads.join(u", "_s);
        }
        text += UsageLine(command.option, command.valueNames, usage, width);
    }
    return text + kUsageTail + Example();
}

// The returned function keeps a reference to `io`, so it must not outlive the BatchIo given here.
// Without progress an empty Progress is returned.
Progress ProgressLine(const BatchIo& io, const QString& what)
{
    if (!io.showProgress) {
        return {};
    }
    // `shown` lives in the function itself, hence mutable, and starts at -1 so that 0 % is printed
    // too.
    return [&io, what, shown = -1](qint64 done, qint64 total) mutable {
        // Rounded down, so 199 of 200 shows 99 and the line break that comes with 100 waits for
        // the real end. A total of 0 counts as done, which also avoids dividing by zero.
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        // Progress may be reported far more often than the percentage moves; a line is written and
        // flushed only when the number changes.
        if (percent != shown) {
            shown = percent;
            *io.err << '\r' << what << ' ' << percent << " %" << (percent == 100 ? "\n" : "");
            io.err->flush();
        }
        return true;
    };
}

// The batch never cancels (its progress always goes on): a piece of work
// that ends without its result is a fault, told as one, never read as done.
[[noreturn]] void Unfinished()
{
    throw Error(u"Die Arbeit endete ohne Ergebnis; es wurde nichts exportiert."_s);
}

// Takes the result by value and moves it out, so large tables are not copied. The Error thrown for
// an empty one is caught in RunBatch.
template <class Result> Result Completed(std::optional<Result> result)
{
    if (!result) {
        Unfinished();
    }
    return std::move(*result);
}

// --pruefen: writes each finding as a line on standard error, errors first;
// false when one is an error.
bool CheckPassed(const Session& session, Table which, const ExportSettings& settings,
                 const QString& folder, const BatchIo& io)
{
    // A check that ended early throws here instead of passing for one without findings.
    const std::vector<Finding> findings = Completed(
        CheckForExport(session, which, settings, folder, ProgressLine(io, u"Prüfe Daten ..."_s)));
    const Grid& table = session.TableOf(which);
    bool passed = true;
    for (const Finding& finding : findings) {
        *io.err << FindingLine(table, finding) << '\n';
        // The loop goes on after the first error, so one run lists everything there is to correct.
        // Findings of a lower severity are written but do not stop the export.
        passed = passed && finding.severity != Finding::Severity::Error;
    }
    if (!passed) {
        *io.err << u"Die Prüfung hat Fehler gefunden; nichts wurde exportiert."_s << '\n';
    }
    return passed;
}

} // namespace

// Returns 0 when the export is finished or only help or version was asked for, 2 when the options
// cannot be parsed, and 1 for the failures caught or found after that.
int RunBatch(const QStringList& args, const BatchIo& io)
{
    QTextStream& out = *io.out;
    QTextStream& err = *io.err;
    // Looked for before parsing, so help and version work even beside options that ParseOptions
    // would refuse.
    if (args.contains(u"--help"_s) || args.contains(u"-h"_s)) {
        // One column of the terminal stays free: a width of 80 wraps at 79. A width of 20 or less,
        // 0 included, is not used and falls back to 79.
        out << Usage(io.width > 20 ? io.width - 1 : 79);
        return 0;
    }
    if (args.contains(u"--version"_s)) {
        out << u"tabulonconverter-batch "_s << QString::fromLatin1(kVersion) << '\n';
        return 0;
    }
    CommandLine line;
    try {
        // Nothing has been read or written yet at this point, so a wrong call leaves the export
        // folder untouched.
        ParseOptions(args, line);
    } catch (const Error& e) {
        err << e.Message() << '\n' << kShortUsage;
        return 2;
    }

    // The function below counts this variable up by reference, so it has to live as long as
    // `ticks`. With a first tick of 5 the calls give 5, 6, 7, which makes a run repeatable;
    // without one the system's ticks are used.
    quint32 tick = line.firstTick.value_or(0);
    const TickSource ticks =
        line.firstTick ? TickSource([&tick] { return tick++; }) : SystemTicks();
    FieldTexts fields;
    Session session;
    try {
        const QString folder =
            line.folder.isEmpty() ? MakeExportFolder(io.programDir, io.documentsDir) : line.folder;
        // What a run killed in its commit left is undone or finished first,
        // also when this run fails before its export.
        if (const QString recovered = RecoverAtStart(folder); !recovered.isEmpty()) {
            out << recovered << '\n';
        }
        ImportOptions options;
        options.readAs = line.readAs;
        options.progress = ProgressLine(io, u"Lade Datei ..."_s);
        ImportResult loaded = Completed(ImportFeedFile(line.file, options, line.choice));
        out << LoadedStatus(loaded, line.choice.sheet) << '\n';
        if (!loaded.byteWarnings.empty()) {
            err << u"Warnung: "_s << ByteWarningsNotice(QDir::toNativeSeparators(line.file))
                << '\n';
            for (const ImportResult::QuoteWarning& warning : loaded.byteWarnings) {
                err << u"Warnung: "_s << QuoteWarningLine(warning) << '\n';
            }
        }
        for (const ImportResult::QuoteWarning& warning : loaded.quoteWarnings) {
            err << u"Warnung: "_s << QuoteWarningLine(warning) << '\n';
            // The cell's text is copied along with the warning now, before the table is moved into
            // the session and the steps can change it.
            session.loadWarnings.push_back(
                {warning, std::string(loaded.table.CellUtf8(warning.column, warning.row))});
        }
        // From here on `loaded.table` is moved from; the steps and the export work on the
        // session's table.
        session.loaded = std::move(loaded.table);
        session.steps.Start(line.file, line.readAs, session.loaded, line.choice);

        if (!RunSessionSteps(session, line.steps, fields, line.file, ticks,
                             [&out](const QString& notice) { out << notice << '\n'; }, {})) {
            Unfinished();
        }

        const Table which = line.exportFiltered ? Table::Filtered : Table::Loaded;
        const Grid& table = session.TableOf(which);
        // Read after the steps have run, since they were handed the same `fields` and the same
        // session.
        const ExportSettings settings =
            PrepareExport(session, which, ExportSettingsOf(line, fields));
        if (!line.silentOnExport.isEmpty()) {
            out << SilentStepsNotice(settings) << '\n';
        }
        // Stands before RunExport, so a failed check returns while the folder holds nothing of
        // this export.
        if (settings.check && !CheckPassed(session, which, settings, folder, io)) {
            return 1;
        }
        // A weekly job's log names next week's new categories also unchecked.
        if (!settings.check && settings.unmapped) {
            // This only informs: the finding goes to standard error, and the export and the return
            // value stay as they are.
            if (const std::optional<Finding> finding =
                    UnmappedFinding(table, session.Roles(which), *settings.unmapped)) {
                err << FindingLine(table, *finding) << '\n';
            }
        }
        ExportOutcome exported =
            Completed(RunExport(table, settings, folder, ProgressLine(io, u"Exportiere ..."_s)));
        for (const QString& notice : ExportNotices(settings, exported)) {
            out << notice << '\n';
        }
        // Sends the notices out before EndExport makes the export final.
        out.flush();
        // The run ends well: the export holds for good.
        EndExport(exported);
    } catch (const LettersRefused& e) {
        // Handlers are tried in order, so the two refusals stand ahead of the general Error to add
        // the option that lets the job through.
        err << e.Message() << u" Wenn das stimmt: mit --zeichen-erlauben erlauben."_s << '\n';
        return 1;
    } catch (const RemovalRefused& e) {
        // A feed cut short must not empty the shop: only the job may allow it.
        err << e.Message()
            << u" Wenn das stimmt: mit --entfernen-bis PROZENT erlauben (100: alle)."_s << '\n';
        return 1;
    } catch (const Error& e) {
        err << ErrorBoxText(e.Message()) << '\n';
        return 1;
    } catch (const std::bad_alloc&) {
        // As the window shows it; nothing has been exported.
        err << ErrorBoxText(OutOfMemoryText()) << '\n';
        return 1;
    }
    // Warnings about bytes, quotes or categories do not change this value; a job that must stop on
    // findings needs the check.
    return 0;
}

} // namespace tabulon
