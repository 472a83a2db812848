// libFuzzer target over OpenDocument spreadsheets, each loaded read whole and
// read in stretches side by side (the same table). First byte 0: the rest is
// an .ods file. Otherwise the rest is content.xml, put into a spreadsheet of
// unpacked parts, so that the fuzzer's XML reaches the reader as it is.

#include "feed_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const QString path = feed_fuzz::InputPath(".ods");
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (feed_fuzz::WholeFile(data, size)) {
        feed_fuzz::WriteInput(path, rest);
    } else {
        feed_fuzz::WriteZip(path, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                   {"content.xml", std::string(rest)}});
    }
    // Stretches of 1 to 64 bytes, as the input's length says: every row,
    // or a few, cut off on its own.
    feed_fuzz::LoadBothWays("ods fuzzer", path, 1 + size % 64);
    return 0;
}
