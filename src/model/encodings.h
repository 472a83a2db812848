#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon {

// The encodings of the files the program reads: UTF-8, the system code page
// (Windows-1252) and, by their byte-order mark, UTF-16.
enum class Encoding { Utf8, CodePage, Utf16LE, Utf16BE };

struct ByteOrderMark {
    Encoding encoding = Encoding::CodePage;
    int length = 0; // bytes the mark takes at the start of the file
};

// Reads the mark at the start of a file's bytes: FF FE, FE FF, EF BB BF, in
// that order; anything else (a shorter file too) is the system code page.
[[nodiscard]] ByteOrderMark DetectByteOrderMark(std::string_view bytes) noexcept;

// The system code page is Windows-1252, whatever the machine runs: the German
// systems the tool's texts address use it. Every byte has a character; the
// five bytes the code page leaves open stand for the C1 controls of the same
// number, so decoding and encoding give every byte back.
[[nodiscard]] char16_t Windows1252ToUnicode(unsigned char byte) noexcept;
// Appends the UTF-8 form of Windows-1252 bytes to `out`.
void AppendWindows1252AsUtf8(std::string_view bytes, std::string& out);

// How many bytes at the start of `bytes` are below 0x80.
[[nodiscard]] std::size_t AsciiPrefix(std::string_view bytes) noexcept;

// How many bytes at the start of `bytes` are well-formed UTF-8 (a sequence
// cut off by the end counts as broken).
[[nodiscard]] std::size_t ValidUtf8Prefix(std::string_view bytes) noexcept;
// Appends `bytes` to `out` with every byte that is no UTF-8 read as the
// Windows-1252 letter it is.
void AppendRepairedUtf8(std::string_view bytes, std::string& out);

// What a text holds as UTF-8: the bytes up to the first that is no UTF-8
// (all of them when it is valid throughout), the valid multi-byte sequences
// and the bytes that are no UTF-8, all of them counted.
struct Utf8Tally {
    std::size_t validPrefix = 0;
    std::uint64_t sequences = 0;
    std::uint64_t invalid = 0;
};
[[nodiscard]] Utf8Tally TallyUtf8(std::string_view bytes) noexcept;
// The valid multi-byte sequences of `bytes` before its `nth` byte that is no
// UTF-8 (1: the first); all of them when it has fewer.
[[nodiscard]] std::uint64_t SequencesBeforeInvalid(std::string_view bytes,
                                                   std::uint64_t nth) noexcept;
// An odd last byte is dropped.
[[nodiscard]] QString DecodeUtf16(std::string_view bytes, bool bigEndian);

} // namespace tabulon
