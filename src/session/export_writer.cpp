#include "session/export_writer.h"

#include "csv/folder_commit.h"
#include "csv/header_numbers.h"
#include "csv/pending_file.h"
#include "model/error.h"
#include "model/grid.h"
#include "session/interrupted_export.h"
#include "session/last_export.h"
#include "shop/export_state.h"
#include "shop/import_check.h"
#include "shop/importer.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// An export changing fewer rows than this is never taken for one read in
// another encoding.
constexpr qint64 kLettersAtLeast = 10;

// The files of the two kinds of export, by the name before ".csv".
const QString kWhole = u"export"_s;
const QString kNew = u"export_neu"_s;
const QString kChanged = u"export_geaendert"_s;
const QString kRemoved = u"export_entfernt"_s;

// The export file `name` is of: "export_neu" of "export_neu.csv" and of
// "export_neu_split2.csv"; empty for a file of no export.
QString ExportBaseOf(const QString& name)
{
    for (const QString& base : {kWhole, kNew, kChanged, kRemoved}) {
        if (name == base + u".csv"_s || SplitPartNumber(name, base) > 0) {
            return base;
        }
    }
    return {};
}

// Writes the files of one export and the state for the next.
class ExportWriter {
public:
    ExportWriter(const Grid& table, Grid written, const ExportSettings& settings,
                 const QString& folder, KeyColumn key, const QDateTime& now)
        : m_table(table), m_written(std::move(written)), m_settings(settings), m_folder(folder),
          m_key(std::move(key)), m_woo(settings.importer == Importer::WooCommerce),
          m_statePath(QDir(folder).filePath(QString::fromUtf16(kExportStateFile))), m_now(now)
    {
        m_compared = ComparedColumns(m_written, settings.importer, m_columns);
        if (m_woo) {
            m_typeColumn = ColumnWithRole(settings.roles, Role::Type);
        }
        m_seed = RowHash(m_columns);
        m_outcome.folder = QFileInfo(folder).absoluteFilePath();
        if (m_key.column < 0) {
            m_outcome.noStateBecause = m_key.problem;
            return;
        }
        m_keyHeader = RecordedHeader(table, m_key.column).toStdString();
        StateUse use = StateUse::None;
        if (settings.onlyChanges) {
            QString why;
            m_last = ReadState(m_statePath, why);
            if (m_last) {
                m_lastWritten = m_last->written;
            }
            if (m_last) {
                // A key column renamed by the supplier is the same column when
                // its values are.
                const std::string keyHeader = KeyHeaderOf(*m_last) != m_keyHeader &&
                                                      HoldsKeysOf(*m_last, m_table, m_key.column)
                                                  ? KeyHeaderOf(*m_last)
                                                  : m_keyHeader;
                use = UseOf(*m_last, settings.importer, settings.filtered, keyHeader, m_statePath,
                            why);
                m_outcome.columnsGone = GoneColumns(*m_last, settings.importer, m_columns);
            }
            m_outcome.wholeBecause = why;
            if (use == StateUse::None) {
                m_last.reset();
            }
        }
        try {
            // Of this export's keys only the new ones go into the index
            // beside the last export's; it grows when more come.
            const int added =
                m_last ? std::max(0, m_written.RowCount() - static_cast<int>(m_last->Size()))
                       : m_written.RowCount();
            m_index.emplace(m_last ? &*m_last : nullptr, added,
                            [this](int row) { return KeyOf(row); });
        } catch (const Error& e) {
            m_outcome.wholeBecause = StateProblem(m_statePath, e.Message());
            m_last.reset();
            use = StateUse::None;
            m_index.emplace(nullptr, m_written.RowCount(), [this](int row) { return KeyOf(row); });
        }
        if (!InterruptedStates(folder).isEmpty()) {
            m_interrupted.emplace(folder, m_last ? *m_last : m_none);
        }
        m_changes = use == StateUse::Changes;
        m_goneRemoved = use == StateUse::Keys || use == StateUse::Changes;
        if (m_changes) {
            m_outcome.changes.emplace();
            m_outcome.since = m_last->written;
            m_outcome.wholeBecause.clear();
            m_outcome.columnsChanged = m_last->columns != m_columns;
        } else if (m_last) {
            m_outcome.removedSince = m_last->written;
        }
        if (m_woo && settings.onlyChanges) {
            PublishEveryRow(m_written);
        }
    }

    std::optional<ExportOutcome> Run(const Progress& progress)
    {
        OpenFiles();
        if (m_index) {
            m_state = std::make_unique<PendingFile>(m_statePath);
            m_stateWriter = std::make_unique<ExportStateWriter>(
                m_settings.importer, m_settings.filtered, m_changes, m_now, m_keyHeader, m_columns,
                [this](std::string_view bytes) { m_state->Write(bytes); });
        }
        std::function<void(LineBlock&)> hashLines;
        if (m_key.column >= 0) {
            hashLines = [this](LineBlock& block) { HashLines(block); };
        }
        if (!FormatExportRows(
                m_written, m_woo, progress,
                [this](const LineBlock& block) { SortIntoFiles(block); }, hashLines)) {
            return std::nullopt;
        }
        if (m_changes) {
            CheckTheLetters();
        }
        if (m_index) {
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

    // A row of "Type" variation, for WooCommerce.
    [[nodiscard]] bool IsVariation(int row) const
    {
        return m_typeColumn >= 0 &&
               HasProductType(m_table.CellUtf8(m_typeColumn, row), "variation");
    }

    void OpenFiles()
    {
        const auto open = [this](const QString& base) {
            m_files.push_back(std::make_unique<ExportFile>(m_folder, base, m_settings.split,
                                                           m_settings.splitLines));
            return m_files.back().get();
        };
        if (!m_changes) {
            m_added = m_changed = open(kWhole);
            if (m_last || m_interrupted) {
                m_removed = open(kRemoved);
            }
        } else if (m_woo) {
            m_added = open(kNew);
            m_changed = open(kChanged);
            m_removed = open(kRemoved);
        } else {
            m_added = m_changed = open(kWhole);
            m_removed = open(kRemoved);
        }
        if (!m_changes) {
            m_outcome.file = m_added->Path();
        }
    }

    // On the formatting thread: the marks of each line (MarkLines).
    void HashLines(LineBlock& block) const
    {
        MarkLines(
            m_written, m_compared, m_seed, [this](int row) { return KeyOf(row); }, block);
    }

    void SortIntoFiles(const LineBlock& block)
    {
        const int from = block.first == 0 ? 1 : 0;
        if (!m_changes) {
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
            return block.marks[kLineMarks * static_cast<std::size_t>(i)];
        };
        const auto keyHashOf = [&block](int i) {
            return block.marks[kLineMarks * static_cast<std::size_t>(i) + 1];
        };
        const auto printOf = [&block](int i) {
            return AsciiPrint(block.marks[kLineMarks * static_cast<std::size_t>(i) + 2]);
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
            std::size_t lastRow = 0;
            KeyIndex::Seen seen = key.empty()
                                      ? KeyIndex::Seen::Repeated
                                      : m_index->Enter(row, key, keyHashOf(i), hashOf(i), &lastRow);
            if (seen == KeyIndex::Seen::Repeated) {
                if (m_settings.onlyChanges) {
                    throw KeyProblemError(m_table, m_key.column);
                }
                NoState(row, key.empty());
                return;
            }
            ++m_rows;
            if (seen == KeyIndex::Seen::Changed && m_last && m_last->asciiPrints &&
                m_last->AsciiPrint(lastRow) == printOf(i)) {
                ++m_changedBeyondAscii;
            }
            // What the shop may hold otherwise after a killed export goes
            // again (InterruptedKeys).
            const InterruptedKeys::Resend resend =
                m_interrupted ? m_interrupted->Take(keyHashOf(i)) : InterruptedKeys::Resend::No;
            if (resend == InterruptedKeys::Resend::AsNew) {
                seen = KeyIndex::Seen::New;
            } else if (resend == InterruptedKeys::Resend::Changed &&
                       seen == KeyIndex::Seen::Unchanged) {
                seen = KeyIndex::Seen::Changed;
            }
            if (m_changes) {
                ChangeCounts& counts = *m_outcome.changes;
                if (seen == KeyIndex::Seen::New) {
                    m_added->WriteRow(block.Line(i));
                    // With the changed rows too: the shop may hold the key
                    // already (a draft of an earlier export its state no
                    // longer knows, or what a killed export sent).
                    if (m_changed != m_added) {
                        m_changed->WriteRow(block.Line(i));
                    }
                    ++counts.added;
                } else if (seen == KeyIndex::Seen::Changed || seen == KeyIndex::Seen::Back) {
                    m_changed->WriteRow(block.Line(i));
                    // A key back may be missing from the shop (what a killed
                    // export sent never arrived): with the new rows too.
                    if (seen == KeyIndex::Seen::Back && m_changed != m_added) {
                        m_added->WriteRow(block.Line(i));
                    }
                    ++(seen == KeyIndex::Seen::Back ? counts.back : counts.changed);
                } else {
                    ++counts.unchanged;
                }
            } else if (seen == KeyIndex::Seen::Back) {
                ++m_outcome.back;
            }
            m_stateWriter->Add(key, hashOf(i), false, IsVariation(row), printOf(i));
        }
    }

    // An export in which most rows changed only in their letters beyond
    // ASCII read the feed in another encoding than the last: it writes
    // nothing unless allowed.
    void CheckTheLetters() const
    {
        const qint64 changed = m_outcome.changes->changed;
        if (!m_settings.allowLetterChanges && changed >= kLettersAtLeast && changed * 2 > m_rows &&
            m_changedBeyondAscii * 10 >= changed * 9) {
            throw LettersRefused(m_changedBeyondAscii, m_rows);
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
        if (!m_removed) {
            return;
        }
        const std::vector<std::size_t> gone =
            m_goneRemoved ? m_index->Gone() : std::vector<std::size_t>();
        const auto products = static_cast<qint64>(m_last ? m_last->Products() : 0);
        const auto removing = static_cast<qint64>(gone.size());
        if (removing > 0 && removing * 100 > products * m_settings.removeLimit) {
            throw RemovalRefused(removing, products, m_rows == 0, m_settings.removeLimit);
        }
        std::vector<RemovedKey> keys;
        for (const std::size_t row : gone) {
            keys.push_back({m_last->Key(row), m_last->Variation(row)});
        }
        // What an undone export sent as a product that is not one now.
        const std::vector<InterruptedKeys::Left> left =
            m_interrupted ? m_interrupted->Untaken() : std::vector<InterruptedKeys::Left>();
        for (const InterruptedKeys::Left& key : left) {
            keys.push_back({key.key, key.variation});
        }
        (m_changes ? m_outcome.changes->removed : m_outcome.removed) =
            static_cast<qint64>(keys.size());
        const Grid removed =
            RemovedTable(keys, m_settings.importer, m_table.CellUtf8(m_key.column, 0));
        (void)FormatExportRows(removed, false, {},
                               [this](const LineBlock& block) { m_removed->WriteBlock(block); });
        // The shop holds them as drafts from now on: when they come back
        // they go with the changed rows, published again.
        for (const std::size_t row : gone) {
            m_stateWriter->Add(m_last->Key(row), 0, true, m_last->Variation(row));
        }
        for (const std::size_t row :
             m_last ? m_index->StillRemoved() : std::vector<std::size_t>()) {
            m_stateWriter->Add(m_last->Key(row), 0, true, m_last->Variation(row));
        }
        for (const InterruptedKeys::Left& key : left) {
            if (!key.inLast) {
                m_stateWriter->Add(key.key, 0, true, key.variation);
            }
        }
    }

    // All files into place in one commit (FolderCommit): the files of the
    // last export of changes into "frueher" first, then this export's
    // files, then its parts; the files of the other kind go; the state last.
    // A part that failed is raised after that, without the state: the next
    // export of changes compares with the last state, whose changes include
    // this one's.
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
        FolderCommit commit(m_folder, m_now);
        KeepLastExport(commit);
        std::optional<Error> failure;
        QStringList bases;
        for (const auto& file : m_files) {
            if (std::optional<Error> partFailure = file->Stage(commit)) {
                failure = failure.value_or(*partFailure);
            }
            m_outcome.splitParts += file->Parts();
            bases += QFileInfo(file->Path()).completeBaseName();
        }
        // The files of the other kind go with their parts, so that the
        // folder holds exactly this export's files (the parts of this kind
        // go when split, see ExportFile).
        for (const QString& name : QDir(m_folder).entryList(QDir::Files)) {
            const QString base = ExportBaseOf(name);
            if (!base.isEmpty() && !bases.contains(base)) {
                commit.Remove(name);
            }
        }
        // The states of undone exports are told in this one.
        for (const QString& name : InterruptedStates(m_folder)) {
            commit.Remove(name);
        }
        if (m_state && !failure) {
            // Once it is in place the export holds.
            commit.PutLast(m_state->Release(), QFileInfo(m_statePath).fileName());
        } else if (!m_state) {
            // A whole export without a key starts over: no state of an
            // earlier one stays.
            commit.Remove(QFileInfo(m_statePath).fileName());
        }
        m_outcome.staleParts += commit.Run();
        if (failure) {
            // As far as it goes: the folder holds it, without a new state.
            FinishCommit(m_folder);
            throw *failure;
        }
        if (m_state) {
            m_outcome.statePath = QFileInfo(m_statePath).absoluteFilePath();
        }
    }

    // Before an export of changes replaces the files of the export before
    // it (of changes or whole), they go into "frueher" (an import that failed
    // can take them still); the oldest beyond ten go.
    void KeepLastExport(FolderCommit& commit)
    {
        if (!m_settings.onlyChanges) {
            return;
        }
        QStringList names;
        for (const QString& name : QDir(m_folder).entryList(QDir::Files)) {
            if (!ExportBaseOf(name).isEmpty()) {
                names += name;
            }
        }
        if (const QString into = KeepEarlierExport(commit, m_folder, names, m_lastWritten);
            !into.isEmpty()) {
            m_outcome.keptIn = QDir(m_folder).filePath(into);
        }
    }

    const Grid& m_table;
    Grid m_written;
    const ExportSettings& m_settings;
    QString m_folder;
    KeyColumn m_key;
    bool m_woo;
    int m_typeColumn = -1; // the column with the role Type (WooCommerce)
    std::vector<int> m_compared;
    std::string m_columns;
    std::uint64_t m_seed = 0;
    std::string m_keyHeader;
    QString m_statePath;
    QDateTime m_now;
    std::optional<ExportState> m_last;
    const ExportState m_none; // what is compared with when there is no last state
    // The time of the last export, as its state tells it: its files are
    // kept in "frueher" under it before they are replaced.
    std::optional<QDateTime> m_lastWritten;
    bool m_changes = false;
    // The rows changed that kept their ASCII print (changed only in letters
    // beyond ASCII, most likely).
    qint64 m_changedBeyondAscii = 0;
    // The last export's products that no row has are removed (not those a
    // filter left out of this export).
    bool m_goneRemoved = false;
    std::optional<KeyIndex> m_index;
    // What undone exports into the folder may have sent.
    std::optional<InterruptedKeys> m_interrupted;
    qint64 m_rows = 0;
    std::vector<std::unique_ptr<ExportFile>> m_files;
    ExportFile* m_added = nullptr;
    ExportFile* m_changed = nullptr;
    ExportFile* m_removed = nullptr;
    std::unique_ptr<PendingFile> m_state;
    std::unique_ptr<ExportStateWriter> m_stateWriter;
    ExportOutcome m_outcome;
};

} // namespace

std::optional<ExportOutcome> WriteExport(const Grid& table, Grid written,
                                         const ExportSettings& settings, const QString& folder,
                                         KeyColumn key, const QDateTime& now,
                                         const Progress& progress)
{
    ExportWriter writer(table, std::move(written), settings, folder, std::move(key), now);
    return writer.Run(progress);
}

} // namespace tabulon
