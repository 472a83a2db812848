#pragma once

#include "shop/export_state.h"

#include <QString>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tabulon {

// What a shop may hold otherwise than the state in place says, after an
// export was killed while it put its files into the folder: the states kept
// as kInterruptedState are those the shop may be at instead. An export
// undone after some of its files were in place leaves its own (an importer
// may have read them meanwhile), one finished by a later run the state
// before it (its run never ended, so its files may never have been
// imported). The next export of changes sends every key they differ in
// again, so that the shop ends as the feed says however it imported.
class InterruptedKeys {
public:
    // The keys whose row in a kept state in `folder` differs from `last`,
    // the state in place, or that one of them lacks; an empty file stands
    // for a state of no key, one that cannot be read tells nothing.
    InterruptedKeys(const QString& folder, const ExportState& last);

    // How a row whose key has `keyHash` goes out, whatever it compares as
    // against `last`.
    enum class Resend {
        No,      // as it compares
        Changed, // with the changed rows
        AsNew,   // with the new rows too: the shop may lack it
    };
    [[nodiscard]] Resend Take(std::uint64_t keyHash);

    // A key a kept state had as a product that no row took and that `last`
    // has not as a product (those are gone anyway).
    struct Left {
        std::string key;
        bool variation = false;
        bool inLast = false; // `last` has it as removed, and keeps it so
    };
    // In the order the states had them.
    [[nodiscard]] std::vector<Left> Untaken() const;

private:
    struct Key {
        std::string key;
        bool product = false; // a kept state had it as a product
        bool missing = false; // a kept state had it not as a product
        bool variation = false;
        bool lastProduct = false; // `last` has it as a product
        bool inLast = false;
        bool taken = false;
    };
    Key& Entry(std::string_view key);

    std::vector<Key> m_keys;
    std::unordered_map<std::uint64_t, std::size_t> m_at; // by KeyIndex::KeyHash
};

} // namespace tabulon
