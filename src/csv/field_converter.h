#pragma once

#include "model/encodings.h"

#include <string>
#include <string_view>

namespace tabulon {

// Turns a field of the file into UTF-8 for the store. Called for every field
// of a load, so it stays inline.
class FieldConverter {
public:
    // `encoding` is Utf8 or CodePage (a UTF-16 file reaches the load as
    // UTF-8); `allClean`: every field is known to need no conversion.
    FieldConverter(Encoding encoding, bool allClean) : m_encoding(encoding), m_allClean(allClean) {}

    // The field as UTF-8: itself where it is already, else a repaired or
    // converted copy that lives until the next call.
    std::string_view operator()(std::string_view field)
    {
        if (m_allClean) {
            return field;
        }
        if (m_encoding == Encoding::Utf8) {
            if (ValidUtf8Prefix(field) == field.size()) {
                return field;
            }
            m_scratch.clear();
            AppendRepairedUtf8(field, m_scratch);
            return m_scratch;
        }
        if (AsciiPrefix(field) == field.size()) {
            return field;
        }
        m_scratch.clear();
        AppendWindows1252AsUtf8(field, m_scratch);
        return m_scratch;
    }

private:
    Encoding m_encoding;
    bool m_allClean;
    std::string m_scratch;
};

} // namespace tabulon
