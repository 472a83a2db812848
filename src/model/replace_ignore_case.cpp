/*
 * Replaces text regardless of case by searching in upper case while copying the parts between
 * matches from the original, so their case survives. ReplaceAllIgnoreCase does this on UTF-16
 * text. Utf8Replacer prepares the pattern once, scans ASCII cells directly as bytes and converts
 * the others to go through ReplaceAllIgnoreCase.
 */
#include "model/replace_ignore_case.h"

#include "model/encodings.h"

#include <QChar>

#include <cstdint>
#include <cstring>

namespace tabulon {

char16_t UpperUnit(char16_t unit) noexcept
{
    if (unit < 0x80) {
        return (unit >= u'a' && unit <= u'z') ? static_cast<char16_t>(unit - 0x20) : unit;
    }
    if (QChar::isSurrogate(unit)) {
        return unit;
    }
    const char32_t upper = QChar::toUpper(static_cast<char32_t>(unit));
    // An upper case that needs more than 16 bits would not fit one unit, so the unit stays as it
    // is.
    return upper <= 0xFFFF ? static_cast<char16_t>(upper) : unit;
}

namespace {

QString UpperCopy(QStringView text)
{
    QString upper(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(upper.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        out[i] = UpperUnit(text[i].unicode());
    }
    return upper;
}

} // namespace

// Offsets found in the upper-cased copy cut the original: "aXbx" with "x" replaced by "--" is
// searched as "AXBX", matches at 1 and 3 and gives "a--b--".
QString ReplaceAllIgnoreCase(QStringView text, QStringView pattern, QStringView replacement)
{
    if (pattern.isEmpty() || text.isEmpty()) {
        return text.toString();
    }
    const QString upperText = UpperCopy(text);
    const QString upperPattern = UpperCopy(pattern);
    qsizetype found = upperText.indexOf(upperPattern, 0, Qt::CaseSensitive);
    if (found < 0) {
        return text.toString();
    }
    QString result;
    result.reserve(text.size());
    qsizetype from = 0;
    while (found >= 0) {
        result.append(text.mid(from, found - from));
        result.append(replacement);
        // Going on behind the match keeps matches apart: in "aaa" the pattern "aa" is replaced
        // once and the last "a" stays.
        from = found + pattern.size();
        found = upperText.indexOf(upperPattern, from, Qt::CaseSensitive);
    }
    result.append(text.mid(from));
    return result;
}

namespace {

bool IsAscii(std::string_view bytes) noexcept
{
    return AsciiPrefix(bytes) == bytes.size();
}

char UpperAscii(char ch) noexcept
{
    return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 0x20) : ch;
}

} // namespace

Utf8Replacer::Utf8Replacer(const QString& pattern, const QString& replacement)
    : m_pattern(pattern), m_replacement(replacement), m_replacementUtf8(replacement.toStdString())
{
    const std::string utf8 = pattern.toStdString();
    // `m_upperAsciiPattern` also stays empty for an empty pattern, which Apply must therefore sort
    // out first.
    if (!utf8.empty() && IsAscii(utf8)) {
        for (const char ch : utf8) {
            m_upperAsciiPattern.push_back(UpperAscii(ch));
        }
    }
}

void Utf8Replacer::Apply(std::string_view cell, std::string& out) const
{
    if (m_pattern.isEmpty() || cell.empty()) {
        out.append(cell);
        return;
    }
    // An ASCII pattern is not enough for the byte path: the long s (U+017F) has the upper case
    // "S", so a pattern "s" matches it in UTF-16 but not byte by byte.
    if (m_upperAsciiPattern.empty() || !IsAscii(cell)) {
        const QString text = QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
        out.append(ReplaceAllIgnoreCase(text, m_pattern, m_replacement).toStdString());
        return;
    }
    const std::string_view pattern = m_upperAsciiPattern;
    const char first = pattern.front();
    const char firstLower =
        (first >= 'A' && first <= 'Z') ? static_cast<char>(first + 0x20) : first;
    std::size_t from = 0;
    std::size_t i = 0;
    // Written as a sum because the difference of the sizes would wrap for a pattern longer than
    // the cell.
    while (i + pattern.size() <= cell.size()) {
        const char ch = cell[i];
        if (ch == first || ch == firstLower) {
            std::size_t k = 1;
            while (k < pattern.size() && UpperAscii(cell[i + k]) == pattern[k]) {
                ++k;
            }
            if (k == pattern.size()) {
                out.append(cell.substr(from, i - from));
                out.append(m_replacementUtf8);
                i += pattern.size();
                // `from` marks the first byte not yet copied; `continue` skips the step below, so
                // a match directly behind this one is found.
                from = i;
                continue;
            }
        }
        ++i;
    }
    // Without a match `from` is still 0 and the whole cell is copied.
    out.append(cell.substr(from));
}

} // namespace tabulon
