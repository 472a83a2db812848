/*
 * Works out which keys a shop may hold otherwise than the state in place says, and how each has to
 * go out again. The constructor compares every readable kept state with `last` and merges the
 * differences into one entry per key hash. ExportWriter then calls Take for its rows, which marks
 * entries as taken, so Untaken is meaningful only after the last row.
 */
#include "session/interrupted_export.h"

#include "csv/folder_commit.h"
#include "model/error.h"
#include "session/last_export.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace tabulon {

InterruptedKeys::Key& InterruptedKeys::Entry(std::string_view key)
{
    // The size is read before the push, so it is the index of the entry added next. The returned
    // reference holds only until another call grows m_keys.
    const auto [at, added] = m_at.try_emplace(KeyIndex::KeyHash(key), m_keys.size());
    if (added) {
        m_keys.push_back({std::string(key)});
    }
    return m_keys[at->second];
}

InterruptedKeys::InterruptedKeys(const QString& folder, const ExportState& last)
{
    for (const QString& name : InterruptedStates(folder)) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile() && QFileInfo(path).size() == 0) {
            // A state of nothing: the shop may hold none of the keys.
            for (std::size_t row = 0; row < last.Size(); ++row) {
                if (!last.Removed(row)) {
                    Key& entry = Entry(last.Key(row));
                    entry.missing = true;
                    entry.lastProduct = true;
                    entry.inLast = true;
                }
            }
            continue;
        }
        QString why;
        const std::optional<ExportState> kept = ReadState(path, why);
        if (!kept) {
            continue;
        }
        try {
            // The kept state plays the new export here: New means that `last` lacks the key, Gone
            // that only `last` has it.
            KeyIndex index(&last, static_cast<int>(kept->Size()),
                           [&kept](int row) { return kept->Key(static_cast<std::size_t>(row)); });
            for (std::size_t row = 0; row < kept->Size(); ++row) {
                const std::string_view key = kept->Key(row);
                const bool product = !kept->Removed(row);
                const KeyIndex::Seen seen = index.Enter(static_cast<int>(row), key,
                                                        KeyIndex::KeyHash(key), kept->Hash(row));
                const bool lastProduct =
                    seen == KeyIndex::Seen::Changed || seen == KeyIndex::Seen::Unchanged;
                // A key removed in the kept state matters only if `last` has it as a product;
                // removed in both, it is skipped.
                const bool differs = product ? seen != KeyIndex::Seen::Unchanged : lastProduct;
                if (seen == KeyIndex::Seen::Repeated || !differs) {
                    continue;
                }
                Key& entry = Entry(key);
                // These two flags add up over several states, while the fields below take the
                // value of the state read last.
                entry.product = entry.product || product;
                entry.missing = entry.missing || !product;
                entry.variation = kept->Variation(row);
                entry.lastProduct = lastProduct;
                entry.inLast = seen != KeyIndex::Seen::New;
            }
            // The products of `last` the kept state had not: the shop may
            // lack them.
            for (const std::size_t row : index.Gone()) {
                Key& entry = Entry(last.Key(row));
                entry.missing = true;
                entry.lastProduct = true;
                entry.inLast = true;
            }
        } catch (const Error&) {
            // A damaged state: it tells nothing.
        }
    }
}

InterruptedKeys::Resend InterruptedKeys::Take(std::uint64_t keyHash)
{
    const auto found = m_at.find(keyHash);
    if (found == m_at.end()) {
        return Resend::No;
    }
    Key& key = m_keys[found->second];
    key.taken = true;
    // Missing outweighs changed: if one state had the key as a product and another lacked it, the
    // row goes out as new.
    return key.missing ? Resend::AsNew : Resend::Changed;
}

std::vector<InterruptedKeys::Left> InterruptedKeys::Untaken() const
{
    std::vector<Left> left;
    for (const Key& key : m_keys) {
        // Products of `last` are left out because the writer's own index already reports them as
        // gone, and they would be listed twice.
        if (!key.taken && key.product && !key.lastProduct) {
            left.push_back({key.key, key.variation, key.inLast});
        }
    }
    return left;
}

} // namespace tabulon
