#pragma once

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

namespace tabulon {

// Every occurrence of `pattern` in `text` replaced by `replacement`, the case
// ignored: each UTF-16 unit is upper-cased on its own, so positions in the
// comparison are positions in the text. Occurrences do not overlap and the
// replacement is never searched again. An empty pattern or text gives the
// text unchanged.
[[nodiscard]] QString ReplaceAllIgnoreCase(QStringView text, QStringView pattern,
                                           QStringView replacement);

// The upper case of one UTF-16 unit by itself; surrogates stay as they are.
[[nodiscard]] char16_t UpperUnit(char16_t unit) noexcept;

// ReplaceAllIgnoreCase over UTF-8 cells, for passes over a whole column: the
// pattern is prepared once, and a cell and pattern of plain ASCII are
// compared byte by byte, which gives what the UTF-16 comparison gives.
class Utf8Replacer {
public:
    Utf8Replacer(const QString& pattern, const QString& replacement);
    // Appends `cell` with every occurrence replaced to `out`.
    void Apply(std::string_view cell, std::string& out) const;

private:
    QString m_pattern;
    QString m_replacement;
    std::string m_upperAsciiPattern; // empty when the pattern is not plain ASCII
    std::string m_replacementUtf8;
};

} // namespace tabulon
