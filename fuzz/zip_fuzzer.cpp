// libFuzzer target over ZIP archives: bytes as a .zip, loaded as the window
// and the batch load one (its first CSV file, or the workbook it is).

#include "feed_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const QString path = feed_fuzz::InputPath(".zip");
    feed_fuzz::WriteInput(path, std::string_view(reinterpret_cast<const char*>(data), size));
    (void)feed_fuzz::Load("zip fuzzer", path);
    return 0;
}
