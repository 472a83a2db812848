#include "session/export_run.h"

#include "csv/pending_file.h"
#include "model/error.h"
#include "model/grid.h"
#include "model/integer_text.h"
#include "shop/export_state.h"
#include "shop/import_check.h"
#include "shop/importer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// The files of the two kinds of export, by the name before ".csv".
const QString kWhole = u"export"_s;
const QString kNew = u"export_neu"_s;
const QString kChanged = u"export_geaendert"_s;
const QString kRemoved = u"export_entfernt"_s;

// The rows named in a message of keys that are empty or repeated.
constexpr int kNamedRows = 10;

// The column whose text is a row's key, or why there is none.
struct KeyColumn {
    int column = -1;
    QString problem;
};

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

Error KeyProblemError(const Grid& table, int column)
{
    return Error(u"\"nur Änderungen\" braucht in jeder Zeile eine eigene Artikelnummer in %1; es "
                 "wurde nichts exportiert.\n"_s.arg(FindingColumnText(table, column)) +
                 KeyProblemRows(table, column));
}

QString NativePath(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The state of the last export into `folder` when it fits this one;
// otherwise nothing, and `why` says why everything is written.
std::optional<ExportState> LastState(const QString& path, Importer importer, bool filtered,
                                     std::string_view keyHeader, std::string_view header,
                                     QString& why)
{
    QFile file(path);
    if (!file.exists()) {
        why = u"im Ordner gibt es noch keinen Exportstand"_s;
        return std::nullopt;
    }
    // Only a plain file: opening a pipe of that name would wait.
    if (!QFileInfo(path).isFile()) {
        why = u"der Exportstand %1 ist keine Datei"_s.arg(NativePath(path));
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        why = u"der Exportstand %1 ist nicht zu lesen (%2)"_s.arg(NativePath(path),
                                                                  file.errorString());
        return std::nullopt;
    }
    // No state comes near 4 GB: such a file is not read at all.
    if (file.size() > std::numeric_limits<std::uint32_t>::max()) {
        why = u"der Exportstand %1 ist beschädigt"_s.arg(NativePath(path));
        return std::nullopt;
    }
    // Read straight into the state's own memory: a state is some 30 MB for a
    // million rows.
    std::string bytes(static_cast<std::size_t>(std::max<qint64>(file.size(), 0)), '\0');
    if (file.read(bytes.data(), static_cast<qint64>(bytes.size())) != file.size()) {
        why = u"der Exportstand %1 ist nicht zu lesen (%2)"_s.arg(NativePath(path),
                                                                  file.errorString());
        return std::nullopt;
    }
    std::optional<ExportState> state;
    try {
        state = ExportState::Read(std::move(bytes));
    } catch (const Error& e) {
        why = u"der Exportstand %1 %2"_s.arg(NativePath(path), e.Message());
        return std::nullopt;
    }
    if (state->importer != importer) {
        why = u"der letzte Export war für %1"_s.arg(ImporterCaption(state->importer));
    } else if (state->filtered != filtered) {
        // Changes of the filtered data against all data would remove every
        // product the filter left out.
        why = state->filtered ? u"der letzte Export war von den gefilterten Daten"_s
                              : u"der letzte Export war von allen Daten"_s;
    } else if (state->keyHeader != keyHeader) {
        why = u"der letzte Export hatte eine andere Schlüsselspalte (%1)"_s.arg(
            QString::fromUtf8(state->keyHeader));
    } else if (state->header != header) {
        why = u"die Spalten haben sich seit dem letzten Export geändert"_s;
    } else {
        return state;
    }
    return std::nullopt;
}

// The rows of the export of removed keys: for WooCommerce "SKU" and
// "Published" -1 (the importer makes the product a draft and changes nothing
// else of it), for the plugin the key column alone.
Grid RemovedTable(const ExportState& last, const std::vector<std::size_t>& gone, Importer importer,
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
        removed.SetCellUtf8(0, row, last.Key(gone[i]));
        if (woo) {
            removed.SetCellUtf8(1, row, "-1");
        }
    }
    return removed;
}

// Writes the files of one export and the state for the next.
class ExportWriter {
public:
    ExportWriter(const Grid& table, const Grid& written, const ExportSettings& settings,
                 const QString& folder, KeyColumn key, const QDateTime& now)
        : m_table(table), m_written(written), m_settings(settings), m_folder(folder),
          m_key(std::move(key)), m_woo(settings.importer == Importer::WooCommerce),
          m_header(ExportHeaderLine(written, m_woo)),
          m_statePath(QDir(folder).filePath(QString::fromUtf16(kExportStateFile))), m_now(now)
    {
        if (m_key.column >= 0) {
            m_keyHeader = table.CellUtf8(m_key.column, 0);
        }
        if (settings.onlyChanges) {
            m_last = LastState(m_statePath, settings.importer, settings.filtered, m_keyHeader,
                               m_header, m_outcome.wholeBecause);
        }
        if (m_key.column >= 0) {
            try {
                // Of this export's keys only the new ones go into the index
                // beside the last export's; it grows when more come.
                const int added =
                    m_last ? std::max(0, written.RowCount() - static_cast<int>(m_last->Size()))
                           : written.RowCount();
                m_index.emplace(m_last ? &*m_last : nullptr, added,
                                [this](int row) { return KeyOf(row); });
            } catch (const Error& e) {
                m_outcome.wholeBecause =
                    u"der Exportstand %1 %2"_s.arg(NativePath(m_statePath), e.Message());
                m_last.reset();
                m_index.emplace(nullptr, written.RowCount(),
                                [this](int row) { return KeyOf(row); });
            }
        } else {
            m_outcome.noStateBecause = m_key.problem;
        }
        m_outcome.folder = QFileInfo(folder).absoluteFilePath();
        if (m_last) {
            m_outcome.changes.emplace();
            m_outcome.since = m_last->written;
        }
    }

    std::optional<ExportOutcome> Run(const Progress& progress)
    {
        OpenFiles();
        if (m_index) {
            m_state = std::make_unique<PendingFile>(m_statePath);
            m_stateWriter = std::make_unique<ExportStateWriter>(
                m_settings.importer, m_settings.filtered, m_now, m_keyHeader, m_header,
                [this](std::string_view bytes) { m_state->Write(bytes); });
        }
        std::function<void(LineBlock&)> hashLines;
        if (m_key.column >= 0) {
            hashLines = [this](LineBlock& block) { HashLines(block); };
        }
        if (!FormatExportRows(
                m_written, m_woo, progress, [this](const LineBlock& block) { Take(block); },
                hashLines)) {
            return std::nullopt;
        }
        if (m_last) {
            WriteRemoved();
        }
        for (const auto& file : m_files) {
            file->Finish();
        }
        if (m_stateWriter) {
            m_stateWriter->Finish();
            m_state->Finish();
        }
        Commit();
        return m_outcome;
    }

private:
    [[nodiscard]] std::string_view KeyOf(int row) const
    {
        return KeyText(m_table.CellUtf8(m_key.column, row));
    }

    void OpenFiles()
    {
        const auto open = [this](const QString& base) {
            m_files.push_back(std::make_unique<ExportFile>(m_folder, base, m_settings.split,
                                                           m_settings.splitLines));
            return m_files.back().get();
        };
        if (!m_last) {
            m_added = m_changed = open(kWhole);
            m_otherKind = {kNew, kChanged, kRemoved};
        } else if (m_woo) {
            m_added = open(kNew);
            m_changed = open(kChanged);
            m_removed = open(kRemoved);
            m_otherKind = {kWhole};
        } else {
            m_added = m_changed = open(kWhole);
            m_removed = open(kRemoved);
            m_otherKind = {kNew, kChanged};
        }
        if (!m_last) {
            m_outcome.file = m_added->Path();
        }
    }

    // On the formatting thread: per line the hash of the line and of its key.
    void HashLines(LineBlock& block) const
    {
        block.marks.resize(2 * static_cast<std::size_t>(block.Count()));
        for (int i = 0; i < block.Count(); ++i) {
            const auto at = 2 * static_cast<std::size_t>(i);
            block.marks[at] = RowHash(block.Line(i));
            block.marks[at + 1] = KeyIndex::KeyHash(KeyOf(block.first + i));
        }
    }

    void Take(const LineBlock& block)
    {
        const int from = block.first == 0 ? 1 : 0;
        if (!m_last) {
            m_added->WriteBlock(block);
            if (!m_index) {
                return;
            }
        } else if (block.first == 0) {
            m_added->WriteHeader(block.Line(0));
            if (m_changed != m_added) {
                m_changed->WriteHeader(block.Line(0));
            }
        }
        const auto hashOf = [&block](int i) {
            return block.marks[2 * static_cast<std::size_t>(i)];
        };
        const auto keyHashOf = [&block](int i) {
            return block.marks[2 * static_cast<std::size_t>(i) + 1];
        };
        for (int i = from; i < block.Count(); ++i) {
            m_index->PrefetchPlace(keyHashOf(i));
        }
        for (int i = from; i < block.Count(); ++i) {
            m_index->PrefetchRow(keyHashOf(i));
        }
        for (int i = from; i < block.Count(); ++i) {
            const int row = block.first + i;
            const std::string_view key = KeyOf(row);
            const KeyIndex::Seen seen = key.empty()
                                            ? KeyIndex::Seen::Repeated
                                            : m_index->Take(row, key, keyHashOf(i), hashOf(i));
            if (seen == KeyIndex::Seen::Repeated) {
                if (m_last) {
                    throw KeyProblemError(m_table, m_key.column);
                }
                NoState(row, key.empty());
                return;
            }
            if (m_last) {
                ChangeCounts& counts = *m_outcome.changes;
                if (seen == KeyIndex::Seen::New) {
                    m_added->WriteRow(block.Line(i));
                    ++counts.added;
                } else if (seen == KeyIndex::Seen::Changed) {
                    m_changed->WriteRow(block.Line(i));
                    ++counts.changed;
                } else {
                    ++counts.unchanged;
                }
            }
            m_stateWriter->Add(key, hashOf(i));
        }
    }

    // A whole export whose key is empty or stood in an earlier row in `row`
    // writes no state.
    void NoState(int row, bool empty)
    {
        const QString column = FindingColumnText(m_table, m_key.column);
        m_outcome.noStateBecause =
            empty ? u"Zeile %1 hat keine Artikelnummer in %2"_s.arg(row).arg(column)
                  : u"die Artikelnummer in Zeile %1 stand schon weiter oben (%2)"_s.arg(row).arg(
                        column);
        m_index.reset();
        m_stateWriter.reset();
        m_state.reset();
    }

    void WriteRemoved()
    {
        const std::vector<std::size_t> gone = m_index->Gone();
        m_outcome.changes->removed = static_cast<qint64>(gone.size());
        const Grid removed = RemovedTable(*m_last, gone, m_settings.importer, m_keyHeader);
        (void)FormatExportRows(removed, false, {},
                               [this](const LineBlock& block) { m_removed->WriteBlock(block); });
    }

    // The files into place, then their parts; the other kind's files go;
    // then the state. A part that failed is raised after that, without the
    // state: the next export of changes compares with the last state, whose
    // changes include this one's.
    void Commit()
    {
        // A file that cannot be replaced (open in Excel, say) stops the
        // export before the first one moves, so that the folder never holds
        // a mix of two exports.
        for (const auto& file : m_files) {
            file->CheckTarget();
        }
        if (m_state) {
            m_state->CheckTarget();
        }
        for (const auto& file : m_files) {
            file->CommitFile();
        }
        std::optional<Error> failure;
        for (const auto& file : m_files) {
            try {
                file->CommitParts();
            } catch (const Error& e) {
                failure = failure.value_or(e);
            }
        }
        for (const auto& file : m_files) {
            file->RemoveStaleParts();
            m_outcome.splitParts += file->Parts();
            m_outcome.staleParts += file->StaleParts();
        }
        for (const QString& base : m_otherKind) {
            m_outcome.staleParts += RemoveExportFiles(m_folder, base);
        }
        if (failure) {
            throw *failure;
        }
        if (m_state) {
            m_state->Commit();
            m_outcome.statePath = QFileInfo(m_statePath).absoluteFilePath();
        } else {
            // A whole export starts over: no state of an earlier one stays.
            QFile::remove(m_statePath);
        }
    }

    const Grid& m_table;
    const Grid& m_written;
    const ExportSettings& m_settings;
    QString m_folder;
    KeyColumn m_key;
    bool m_woo;
    std::string m_header;
    std::string m_keyHeader;
    QString m_statePath;
    QDateTime m_now;
    std::optional<ExportState> m_last;
    std::optional<KeyIndex> m_index;
    std::vector<std::unique_ptr<ExportFile>> m_files;
    ExportFile* m_added = nullptr;
    ExportFile* m_changed = nullptr;
    ExportFile* m_removed = nullptr;
    QStringList m_otherKind;
    std::unique_ptr<PendingFile> m_state;
    std::unique_ptr<ExportStateWriter> m_stateWriter;
    ExportOutcome m_outcome;
};

QString ChangesText(Importer importer, const ExportOutcome& outcome)
{
    const ChangeCounts& c = *outcome.changes;
    QString text = u"Nur Änderungen seit dem Export vom %1: "_s.arg(
        outcome.since.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s));
    if (c.added == 0 && c.changed == 0 && c.removed == 0) {
        return text + u"keine Änderungen, %1 unverändert; die Dateien enthalten nur die "
                      "Überschriften."_s.arg(GroupedNumber(c.unchanged));
    }
    if (importer == Importer::WooCommerce) {
        return text + u"%1 neu (export_neu.csv, ohne \"Vorhandene Produkte aktualisieren\" "
                      "importieren), %2 geändert, %3 entfernt (beide mit \"Vorhandene Produkte "
                      "aktualisieren\"), %4 unverändert."_s.arg(
                          GroupedNumber(c.added), GroupedNumber(c.changed),
                          GroupedNumber(c.removed), GroupedNumber(c.unchanged));
    }
    return text + u"%1 neu und %2 geändert (export.csv), %3 entfernt (export_entfernt.csv), %4 "
                  "unverändert."_s.arg(GroupedNumber(c.added), GroupedNumber(c.changed),
                                       GroupedNumber(c.removed), GroupedNumber(c.unchanged));
}

} // namespace

std::optional<ExportOutcome> RunExport(const Grid& table, const ExportSettings& settings,
                                       const QString& folder, const Progress& progress,
                                       const QDateTime& now)
{
    KeyColumn key = FindKeyColumn(table, settings);
    if (settings.onlyChanges && key.column < 0) {
        throw Error(u"\"nur Änderungen\" braucht eine Schlüsselspalte: %1. Es wurde nichts "
                    "exportiert."_s.arg(key.problem));
    }
    std::optional<Grid> converted;
    Progress writing = progress;
    if (settings.importer == Importer::WooCommerce) {
        converted = WooCommerceTable(table, settings.roles, PartOf(progress, 0, 2));
        if (!converted) {
            return std::nullopt;
        }
        writing = PartOf(progress, 1, 2);
    }
    QDir().mkpath(folder);
    ExportWriter writer(table, converted ? *converted : table, settings, folder, std::move(key),
                        now);
    return writer.Run(writing);
}

QStringList ExportNotices(const ExportSettings& settings, const ExportOutcome& outcome)
{
    QStringList notices;
    if (settings.split) {
        notices += SplitNotice({outcome.file, outcome.splitParts, outcome.staleParts});
    }
    QString text;
    if (outcome.changes) {
        text =
            ChangesText(settings.importer, outcome) + u'\n' +
            u"Dateien unter :%1  gespeichert ..."_s.arg(QDir::toNativeSeparators(outcome.folder));
    } else {
        if (!outcome.wholeBecause.isEmpty()) {
            text = u"Alles exportiert statt nur der Änderungen: %1.\n"_s.arg(outcome.wholeBecause);
        }
        text += ExportNotice(outcome.file);
    }
    if (!outcome.statePath.isEmpty()) {
        text += u"\nExportstand für \"nur Änderungen\": %1"_s.arg(
            QDir::toNativeSeparators(outcome.statePath));
    } else if (!outcome.noStateBecause.isEmpty()) {
        text += u"\nKein Exportstand für \"nur Änderungen\" geschrieben: %1."_s.arg(
            outcome.noStateBecause);
    }
    notices += text;
    return notices;
}

} // namespace tabulon
