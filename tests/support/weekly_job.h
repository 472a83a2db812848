#pragma once

// A nightly job of "nur Änderungen" into the small shop of woo_shop.h: the
// feed is loaded as "Laden" loads it, prepared by steps as the batch does,
// its roles found, the export of changes for WooCommerce written; then the
// shop imports what the folder holds, in the order the notice gives:
// export_geaendert.csv with "Vorhandene Produkte aktualisieren", then
// export_neu.csv without it, then export_entfernt.csv with it; a whole
// export.csv twice, without and with, then export_entfernt.csv with it.
//
// When the shop imports is the job's: only after a run that ended well, or
// after every run whatever lies in the folder then (a run killed on the
// way included).

#include "files.h"
#include "woo_shop.h"

#include "csv/feed_file.h"
#include "csv/folder_commit.h"
#include "model/error.h"
#include "model/grid.h"
#include "session/export_run.h"
#include "session/session.h"
#include "session/session_steps.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace weekly {

using Shop = std::map<QString, woo::Product>;

inline QDateTime Night(int week)
{
    return QDateTime(QDate(2026, 11, 2), QTime(3, 0)).addDays(7 * (week - 1));
}

// How a week's run ended.
enum class Ran { Done, Refused, Killed };

// When the shop imports the folder.
enum class Imports { AfterADoneRun, AfterEveryRun };

struct Killed {};

// The shop holds every product of `expected` as it says, and any other
// product only as a draft or disabled (sent once, gone from the feed since).
inline ::testing::AssertionResult Holds(const Shop& shop, const Shop& expected)
{
    for (const auto& [sku, product] : expected) {
        const auto found = shop.find(sku);
        if (found == shop.end() || !(found->second == product)) {
            return ::testing::AssertionFailure()
                   << sku.toStdString() << " is "
                   << (found == shop.end() ? std::string("missing")
                                           : found->second.status.toStdString() + " " +
                                                 QStringList(found->second.fields.values())
                                                     .join(u'|')
                                                     .toStdString());
        }
    }
    for (const auto& [sku, product] : shop) {
        if (!expected.contains(sku) && product.status != QStringLiteral("draft") &&
            product.status != QStringLiteral("private")) {
            return ::testing::AssertionFailure() << sku.toStdString() << " is for sale";
        }
    }
    return ::testing::AssertionSuccess();
}

// The supplier's folder, the shop's import folder and the shop.
class Job {
public:
    explicit Job(Imports imports = Imports::AfterADoneRun) : m_imports(imports)
    {
        m_folder = m_dir.filePath(QStringLiteral("import"));
    }

    // One night: the feed `bytes` exported as only the changes. `limit`:
    // --entfernen-bis; `killAt`: the commit stops at that step as if the
    // program were killed.
    Ran Night(int week, const QByteArray& bytes, int limit = tabulon::kDefaultRemoveLimit,
              std::optional<int> killAt = std::nullopt, const QStringList& steps = {})
    {
        using namespace tabulon;
        const QString feed = m_dir.filePath(QStringLiteral("feed.csv"));
        WriteFile(feed, bytes);
        Session session;
        session.loaded = ImportFeedFile(feed, {})->table;
        session.steps.Start(feed, ReadAs::Automatic, session.loaded);
        CommandLine line;
        ParseOptions(steps + QStringList{feed}, line);
        FieldTexts fields;
        EXPECT_TRUE(RunSessionSteps(session, line.steps, fields, feed, {}, {}, {}));
        ExportSettings settings;
        settings.importer = Importer::WooCommerce;
        settings.onlyChanges = true;
        settings.removeLimit = limit;
        settings = PrepareExport(session, Table::Loaded, settings);
        if (killAt) {
            SetCommitInterruption([at = *killAt](int step) {
                if (step == at) {
                    throw Killed{};
                }
            });
        }
        Ran ran = Ran::Done;
        notices.clear();
        message.clear();
        try {
            std::optional<ExportOutcome> outcome =
                RunExport(session.loaded, settings, m_folder, {}, weekly::Night(week));
            notices = ExportNotices(settings, *outcome);
            EndExport(*outcome);
        } catch (const Killed&) {
            ran = Ran::Killed;
        } catch (const Error& e) {
            message = e.Message();
            ran = Ran::Refused;
        }
        SetCommitInterruption({});
        if (ran == Ran::Done || m_imports == Imports::AfterEveryRun) {
            ImportFiles(QDir(m_folder));
        }
        return ran;
    }

    [[nodiscard]] const QString& Folder() const { return m_folder; }

    woo::Shop shop;
    QStringList notices;
    QString message;

private:
    void ImportFiles(const QDir& dir)
    {
        const auto import = [&](const char* name, bool update) {
            if (dir.exists(QString::fromLatin1(name))) {
                shop.Import(ReadAll(dir.filePath(QString::fromLatin1(name))), update);
            }
        };
        import("export.csv", false);
        import("export.csv", true);
        import("export_geaendert.csv", true);
        import("export_neu.csv", false);
        import("export_entfernt.csv", true);
    }

    Imports m_imports;
    QTemporaryDir m_dir;
    QString m_folder;
};

} // namespace weekly
