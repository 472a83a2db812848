// libFuzzer target over Excel workbooks, each loaded read whole and read in
// stretches side by side (the same table). First byte 0: the rest is an .xlsx
// file. Otherwise the rest is the shared strings and the sheet, a NUL byte
// between them (the sheet alone without one), put into a workbook of
// unpacked parts with date formats, so that the fuzzer's XML reaches the
// reader as it is.

#include "feed_fuzz.h"

namespace {

const char* const kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>)";
const char* const kRels =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
const char* const kBookRels =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";
const char* const kBook =
    R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Blatt" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const char* const kStyles =
    R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="164" formatCode="dd/mm/yyyy hh:mm"/></numFmts><cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="21"/></cellXfs></styleSheet>)";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const QString path = feed_fuzz::InputPath(".xlsx");
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (feed_fuzz::WholeFile(data, size)) {
        feed_fuzz::WriteInput(path, rest);
    } else {
        const std::size_t nul = rest.find('\0');
        const std::string strings(nul == std::string_view::npos ? std::string_view()
                                                                : rest.substr(0, nul));
        const std::string sheet(nul == std::string_view::npos ? rest : rest.substr(nul + 1));
        feed_fuzz::WriteZip(path, {{"[Content_Types].xml", kContentTypes},
                                   {"_rels/.rels", kRels},
                                   {"xl/_rels/workbook.xml.rels", kBookRels},
                                   {"xl/workbook.xml", kBook},
                                   {"xl/styles.xml", kStyles},
                                   {"xl/sharedStrings.xml", strings},
                                   {"xl/worksheets/sheet1.xml", sheet}});
    }
    // Stretches of 1 to 64 bytes, as the input's length says: every row,
    // or a few, cut off on its own.
    feed_fuzz::LoadBothWays("xlsx fuzzer", path, 1 + size % 64);
    return 0;
}
