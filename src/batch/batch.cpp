#include "batch/batch.h"

#include "csv/csv_export.h"
#include "csv/csv_import.h"
#include "filters/row_filters.h"
#include "model/error.h"
#include "model/grid.h"
#include "model/text_ops.h"
#include "tools/column_tools.h"

#include <QDir>
#include <QHash>
#include <QTextStream>

#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

const QString kShortUsage = u"Aufruf: tabulonconverter-batch [OPTIONEN] DATEI\n"
                            "Alle Optionen: tabulonconverter-batch --help\n"_s;

const QString kUsage = uR"(Aufruf: tabulonconverter-batch [OPTIONEN] DATEI

Bereitet eine Produktliste ohne Fenster vor, wie es der Tabulonconverter tut:
DATEI wird wie mit "Laden" gelesen, dann laufen die Optionen von links nach
rechts (Felder setzen wie Eintippen, Befehle wie ein Klick), zuletzt wird wie
mit "alle Daten" exportiert. Jedes Feld beginnt mit dem Wert des Fensters.

Laden und Export:
  --utf8                   Datei ohne Byte-Order-Mark als UTF-8 lesen
  --ausgabe ORDNER         Exportordner (Vorgabe: "export" neben dem Programm)
  --teilen N               "teile die Daten bei:" mit N Zeilen je Datei
  --export-gefiltert       die gefilterten Daten exportieren

Felder:
  --kaufbutton TEXT        Kaufbutton-Text (Vorgabe: Zum Shop)
  --produktname-spalte N   Produktname - Spalte (1)
  --tag-min N              Zeichen von (5)
  --tag-max N              Zeichen bis (10)
  --kategorie-spalte N     Kategorie-Spalte (3)
  --trennzeichen TEXT      Kategorie-Trennzeichen (>)
  --kategorie TEXT         Kategorie (Kategorien)
  --neue-bezeichnung TEXT  neue Bezeichnung (neue Bezeichnung)
  --bildspalte N           Bildspalte (5)
  --preisspalte N          Preisspalte (5)
  --clone-spalte N         Spalte zum Clonen (5)
  --start N                Zeile - Beginn (leer)
  --schluss N              Zeile - Ende (leer)

Befehle:
  --db-erweitern           "DB erweitern"
  --konvertiere            "Konvertiere"
  --spalte-hinzufuegen     "Spalte hinzufügen"
  --austauschen            "austauschen"
  --bilder-clean           "Clean" der Bildspalte
  --preis-clean            "Clean" der Preisspalte
  --clonen                 "Clonen"
  --tagge                  "Tagge Daten"
  --loesche-spalten L[-R]  "markierte Spalte löschen" für die Spalten L bis R
  --filter-wert SPALTE TEXT
                           "nach markierter Zelle", als wäre in SPALTE eine
                           Zelle mit TEXT markiert
  --filter-zeilen          "Filter" mit --start und --schluss
  --zufall N               feste Zufallsquelle für "Tagge Daten": gleiche
                           Datei, gleiche Tags

Meldungen gehen auf die Standardausgabe, Fehler auf die Standardfehlerausgabe.
Rückgabe: 0 fertig, 1 ein Befehl ist fehlgeschlagen (nichts exportiert),
2 falscher Aufruf.

Beispiel (jede Nacht um 3 Uhr):
  0 3 * * * tabulonconverter-batch --utf8 --ausgabe /srv/shop/import \
      --db-erweitern --konvertiere --preisspalte 8 --preis-clean \
      --produktname-spalte 4 --tagge --zufall 1 --teilen 1500 /srv/feeds/lieferant.csv
)"_s;

// The window's fields, each with its text at start.
struct Fields {
    QHash<QString, QString> text = {
        {u"--kaufbutton"_s, u"Zum Shop"_s},     {u"--produktname-spalte"_s, u"1"_s},
        {u"--tag-min"_s, u"5"_s},               {u"--tag-max"_s, u"10"_s},
        {u"--kategorie-spalte"_s, u"3"_s},      {u"--trennzeichen"_s, u">"_s},
        {u"--kategorie"_s, u"Kategorien"_s},    {u"--neue-bezeichnung"_s, u"neue Bezeichnung"_s},
        {u"--bildspalte"_s, u"5"_s},            {u"--preisspalte"_s, u"5"_s},
        {u"--clone-spalte"_s, u"5"_s},          {u"--start"_s, QString()},
        {u"--schluss"_s, QString()},
    };
    [[nodiscard]] const QString& operator[](const QString& option) const { return *text.constFind(option); }
};

const QStringList kCommands = {
    u"--db-erweitern"_s, u"--konvertiere"_s, u"--spalte-hinzufuegen"_s, u"--austauschen"_s,
    u"--bilder-clean"_s, u"--preis-clean"_s, u"--clonen"_s, u"--tagge"_s, u"--filter-zeilen"_s,
};

// One step of the command line, run in order after the load.
struct Step {
    QString option;
    QStringList values;
};

struct CommandLine {
    QString file;
    bool utf8 = false;
    QString folder;
    std::optional<QString> splitSize;
    bool exportFiltered = false;
    std::optional<quint32> firstTick;
    std::vector<Step> steps;
};

// The options with the number of values each takes; the rest is an error.
int ValueCount(const QString& option)
{
    static const QHash<QString, int> counts = [] {
        QHash<QString, int> c;
        for (const QString& field : Fields().text.keys()) {
            c.insert(field, 1);
        }
        for (const QString& command : kCommands) {
            c.insert(command, 0);
        }
        c.insert(u"--utf8"_s, 0);
        c.insert(u"--export-gefiltert"_s, 0);
        c.insert(u"--ausgabe"_s, 1);
        c.insert(u"--teilen"_s, 1);
        c.insert(u"--zufall"_s, 1);
        c.insert(u"--loesche-spalten"_s, 1);
        c.insert(u"--filter-wert"_s, 2);
        return c;
    }();
    return counts.value(option, -1);
}

// Parses the command line; an error message when it is wrong.
std::optional<QString> Parse(const QStringList& args, CommandLine& line)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (!arg.startsWith(u"--"_s) || arg == u"--"_s) {
            if (!line.file.isEmpty()) {
                return u"Nur eine DATEI, bitte: %1"_s.arg(arg);
            }
            line.file = arg == u"--"_s && i + 1 < args.size() ? args[++i] : arg;
            continue;
        }
        const int count = ValueCount(arg);
        if (count < 0) {
            return u"Unbekannte Option: %1"_s.arg(arg);
        }
        if (i + count >= args.size()) {
            return u"Zu %1 fehlt ein Wert"_s.arg(arg);
        }
        const QStringList values = args.mid(i + 1, count);
        i += count;
        if (arg == u"--utf8"_s) {
            line.utf8 = true;
        } else if (arg == u"--ausgabe"_s) {
            line.folder = values[0];
        } else if (arg == u"--teilen"_s) {
            line.splitSize = values[0];
        } else if (arg == u"--export-gefiltert"_s) {
            line.exportFiltered = true;
        } else if (arg == u"--zufall"_s) {
            bool ok = false;
            const qint64 tick = values[0].toLongLong(&ok);
            if (!ok || tick < 0 || tick > 0xFFFFFFFFLL) {
                return u"--zufall braucht eine Zahl von 0 bis 4294967295: %1"_s.arg(values[0]);
            }
            line.firstTick = static_cast<quint32>(tick);
        } else {
            line.steps.push_back({arg, values});
        }
    }
    if (line.file.isEmpty()) {
        return u"Keine DATEI angegeben"_s;
    }
    return std::nullopt;
}

// "L" or "L-R": the columns a selection from L to R marks.
std::pair<int, int> ColumnRange(const QString& text, const Grid& table)
{
    const qsizetype dash = text.indexOf(u'-', 1);
    const int left = ParseInteger(dash < 0 ? text : text.left(dash));
    const int right = dash < 0 ? left : ParseInteger(text.mid(dash + 1));
    for (const int column : {left, right}) {
        if (column < 0 || column >= table.ColCount()) {
            throw ListIndexError(column);
        }
    }
    return {std::min(left, right), std::max(left, right)};
}

Progress ProgressLine(const BatchIo& io, const QString& what)
{
    if (!io.showProgress) {
        return {};
    }
    return [&io, what, shown = -1](qint64 done, qint64 total) mutable {
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        if (percent != shown) {
            shown = percent;
            *io.err << '\r' << what << ' ' << percent << " %" << (percent == 100 ? "\n" : "");
            io.err->flush();
        }
        return true;
    };
}

} // namespace

int RunBatch(const QStringList& args, const BatchIo& io)
{
    QTextStream& out = *io.out;
    QTextStream& err = *io.err;
    if (args.contains(u"--help"_s) || args.contains(u"-h"_s)) {
        out << kUsage;
        return 0;
    }
    CommandLine line;
    if (const std::optional<QString> wrong = Parse(args, line)) {
        err << *wrong << '\n' << kShortUsage;
        return 2;
    }

    quint32 tick = line.firstTick.value_or(0);
    const TickSource ticks = line.firstTick ? TickSource([&tick] { return tick++; }) : SystemTicks();
    Fields fields;
    Grid loaded;
    Grid filtered;
    try {
        ImportOptions options;
        options.utf8 = line.utf8;
        options.progress = ProgressLine(io, u"Lade Datei ..."_s);
        std::optional<ImportResult> result = ImportCsvFile(line.file, options);
        loaded = std::move(result->table);

        for (const Step& step : line.steps) {
            const QString& o = step.option;
            if (fields.text.contains(o)) {
                fields.text[o] = step.values[0];
            } else if (o == u"--db-erweitern"_s) {
                AddShopLinkColumns(loaded, fields[u"--kaufbutton"_s]);
            } else if (o == u"--konvertiere"_s) {
                ConvertCategoryPaths(loaded, fields[u"--kategorie-spalte"_s], fields[u"--trennzeichen"_s]);
            } else if (o == u"--spalte-hinzufuegen"_s) {
                AddCategoryColumn(loaded, fields[u"--kategorie"_s]);
            } else if (o == u"--austauschen"_s) {
                ReplaceCategoryText(loaded, fields[u"--kategorie-spalte"_s], fields[u"--kategorie"_s],
                                    fields[u"--neue-bezeichnung"_s]);
            } else if (o == u"--bilder-clean"_s) {
                CleanImageColumn(loaded, fields[u"--bildspalte"_s]);
            } else if (o == u"--preis-clean"_s) {
                CleanPriceColumn(loaded, fields[u"--preisspalte"_s]);
            } else if (o == u"--clonen"_s) {
                CloneColumn(loaded, fields[u"--clone-spalte"_s]);
            } else if (o == u"--tagge"_s) {
                TagProductNames(loaded, fields[u"--produktname-spalte"_s], fields[u"--tag-min"_s],
                                fields[u"--tag-max"_s], ticks);
                out << "Verschlagwortung beendet ...\n";
            } else if (o == u"--loesche-spalten"_s) {
                const auto [left, right] = ColumnRange(step.values[0], loaded);
                loaded.MoveCurrent(left, loaded.Row());
                loaded.MoveCurrent(right, loaded.Row(), /*keepAnchor=*/true);
                DeleteMarkedColumns(loaded);
            } else if (o == u"--filter-wert"_s) {
                FilterByValue(loaded, filtered, ParseInteger(step.values[0]), step.values[1].toStdString());
            } else if (o == u"--filter-zeilen"_s) {
                FilterRowRange(loaded, filtered, fields[u"--start"_s], fields[u"--schluss"_s]);
            }
        }

        ExportOptions options2;
        options2.folder = line.folder.isEmpty() ? QDir(io.programDir).filePath(u"export"_s) : line.folder;
        options2.split = line.splitSize.has_value();
        options2.splitSize = line.splitSize.value_or(QString());
        options2.progress = ProgressLine(io, u"Exportiere ..."_s);
        const std::optional<ExportResult> exported =
            ExportTable(line.exportFiltered ? filtered : loaded, options2);
        if (options2.split) {
            out << SplitNotice() << '\n';
        }
        out << ExportNotice(exported->file) << '\n';
    } catch (const Error& e) {
        err << ErrorBoxText(e.Message()) << '\n';
        return 1;
    }
    return 0;
}

} // namespace tabulon
