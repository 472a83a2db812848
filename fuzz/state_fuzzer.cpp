// libFuzzer target over the export state that "nur Änderungen" reads from
// the export folder: bytes in, read as a state, its keys indexed. The first
// byte picks the form: 0 the bytes as they are; any other the bytes with
// their right checksum appended, so that the fuzzer reaches past it. Checks,
// not just "no crash": a state of this version that is read gives its bytes
// back when written again (one of 0.8, without ASCII prints, is written as
// this version), and its index finds every key of it unchanged
// with its own hash, changed with another (a state of an earlier version:
// changed with either), back when it was removed, and then none gone.

#include "model/error.h"
#include "shop/export_state.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

using namespace tabulon;

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "state fuzzer: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] != 0) {
        const std::uint64_t checksum = RowHash(bytes);
        for (int i = 0; i < 8; ++i) {
            bytes += static_cast<char>((checksum >> (8 * i)) & 0xFF);
        }
    }
    std::optional<ExportState> state;
    try {
        state = ExportState::Read(bytes);
    } catch (const Error&) {
        return 0;
    }
    if (state->asciiPrints && ExportStateBytes(*state) != bytes) {
        Fail("a state written again gives other bytes");
    }
    std::optional<KeyIndex> index;
    try {
        // This export's rows are the state's keys again, in its order.
        index.emplace(&*state, static_cast<int>(state->Size()),
                      [&state](int row) { return state->Key(static_cast<std::size_t>(row)); });
    } catch (const Error&) {
        return 0; // a key twice
    }
    for (std::size_t row = 0; row < state->Size(); ++row) {
        const std::uint64_t hash = state->Hash(row) + (row % 2);
        const KeyIndex::Seen seen = index->Enter(static_cast<int>(row), state->Key(row),
                                                 KeyIndex::KeyHash(state->Key(row)), hash);
        const KeyIndex::Seen expected = state->Removed(row) ? KeyIndex::Seen::Back
                                        : row % 2 == 0 && state->comparable
                                            ? KeyIndex::Seen::Unchanged
                                            : KeyIndex::Seen::Changed;
        if (seen != expected) {
            Fail("a key of the state was not found as it is");
        }
    }
    if (!index->Gone().empty() || !index->StillRemoved().empty()) {
        Fail("a key taken counts as gone");
    }
    if (state->Size() > 0 && index->Enter(0, state->Key(0), KeyIndex::KeyHash(state->Key(0)),
                                          state->Hash(0)) != KeyIndex::Seen::Repeated) {
        Fail("a key taken twice is not repeated");
    }
    return 0;
}
