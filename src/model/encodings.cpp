#include "model/encodings.h"

#include "model/error.h"

#include <QFile>

#include <array>

namespace tabulon {

namespace {

// Bytes 0x80 to 0x9F of Windows-1252; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

ByteOrderMark DetectByteOrderMark(std::string_view bytes) noexcept
{
    if (bytes.starts_with("\xFF\xFE")) {
        return {TextEncoding::Utf16LE, 2};
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return {TextEncoding::Utf16BE, 2};
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return {TextEncoding::Utf8, 3};
    }
    return {TextEncoding::CodePage, 0};
}

char16_t Windows1252ToUnicode(unsigned char byte) noexcept
{
    if (byte >= 0x80 && byte < 0xA0) {
        return kHighControls[byte - 0x80];
    }
    return byte;
}

QString DecodeWindows1252(std::string_view bytes)
{
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char b : bytes) {
        *out++ = Windows1252ToUnicode(static_cast<unsigned char>(b));
    }
    return text;
}

void AppendWindows1252AsUtf8(std::string_view bytes, std::string& out)
{
    for (const char b : bytes) {
        const char16_t u = Windows1252ToUnicode(static_cast<unsigned char>(b));
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
}

QString DecodeUtf8(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString DecodeUtf16(std::string_view bytes, bool bigEndian)
{
    const qsizetype units = static_cast<qsizetype>(bytes.size() / 2);
    QString text(units, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < units; ++i) {
        const unsigned hi = bigEndian ? in[2 * i] : in[2 * i + 1];
        const unsigned lo = bigEndian ? in[2 * i + 1] : in[2 * i];
        out[i] = static_cast<char16_t>((hi << 8) | lo);
    }
    return text;
}

QString DecodeBytes(std::string_view bytes)
{
    const ByteOrderMark mark = DetectByteOrderMark(bytes);
    const std::string_view body = bytes.substr(static_cast<std::size_t>(mark.length));
    switch (mark.encoding) {
    case TextEncoding::Utf16LE:
        return DecodeUtf16(body, false);
    case TextEncoding::Utf16BE:
        return DecodeUtf16(body, true);
    case TextEncoding::Utf8:
        return DecodeUtf8(body);
    case TextEncoding::CodePage:
        break;
    }
    return DecodeWindows1252(body);
}

QByteArray ReadFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw CannotOpenFileError(path, file.errorString());
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw CannotOpenFileError(path, file.errorString());
    }
    return bytes;
}

QString DecodeFileText(const QString& path)
{
    const QByteArray bytes = ReadFileBytes(path);
    return DecodeBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace tabulon
