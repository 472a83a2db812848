// libFuzzer target over gzip files: bytes as a .csv.gz. Where the load gives
// a table (read on several cores in pieces of 8 KiB), zlib's own unpacking
// of the same bytes (every member, as gzip does) loaded as a plain CSV
// record after record gives the same cells.

#include "feed_fuzz.h"

#include <zlib.h>

using namespace tabulon;

namespace {

// The bytes gzip would unpack; nothing when zlib finds them damaged or they
// unpack to more than the limit.
std::optional<std::string> Gunzip(std::string_view packed)
{
    std::string out;
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
        return std::nullopt;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    char buffer[65536];
    int status = Z_OK;
    while (true) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
        if (out.size() > feed_fuzz::kLimit) {
            status = Z_DATA_ERROR;
            break;
        }
        if (status == Z_STREAM_END) {
            if (z.avail_in >= 2 && z.next_in[0] == 0x1f && z.next_in[1] == 0x8b) {
                inflateReset(&z);
                continue;
            }
            break;
        }
        if (status != Z_OK) {
            break;
        }
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END) {
        return std::nullopt;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const QString path = feed_fuzz::InputPath(".csv.gz");
    feed_fuzz::WriteInput(path, bytes);
    const std::optional<Grid> table = feed_fuzz::Load("gzip fuzzer", path);
    if (!table || size < 2 || data[0] != 0x1f || data[1] != 0x8b) {
        return 0;
    }
    const std::optional<std::string> plain = Gunzip(bytes);
    if (!plain) {
        feed_fuzz::Fail("gzip fuzzer", "loaded what zlib finds damaged");
    }
    std::optional<ImportResult> expected;
    try {
        ImportOptions serial;
        serial.threads = 1;
        expected = ImportCsvBytes(*plain, serial);
    } catch (const Error&) {
        feed_fuzz::Fail("gzip fuzzer", "loaded what is refused unpacked");
    }
    const Grid& want = expected->table;
    if (want.RowCount() != table->RowCount() || want.ColCount() != table->ColCount()) {
        feed_fuzz::Fail("gzip fuzzer", "another table than unpacked");
    }
    for (int c = 0; c < want.ColCount(); ++c) {
        for (int r = 0; r < want.RowCount(); ++r) {
            if (want.CellUtf8(c, r) != table->CellUtf8(c, r)) {
                feed_fuzz::Fail("gzip fuzzer", "a cell differs from the unpacked file's");
            }
        }
    }
    return 0;
}
