#include "csv/encoding_choice.h"

#include "model/encodings.h"

namespace tabulon {

ReadAs ChooseReading(ChunkReader& reader, ReadAs readAs, bool& allValid)
{
    ReadBuffer& buffer = reader.Buffer();
    reader.ReadAtLeast(3); // the byte-order mark needs the first three bytes
    const ByteOrderMark mark = DetectByteOrderMark(buffer.View());
    allValid = false;
    if (mark.encoding == Encoding::Utf16LE || mark.encoding == Encoding::Utf16BE) {
        // Rare enough to be read whole: decoded to UTF-16, it is cut at its first
        // NUL as every text is, then parsed as UTF-8 like the others.
        reader.ReadAll();
        QString text = DecodeUtf16(buffer.View().substr(2), mark.encoding == Encoding::Utf16BE);
        const qsizetype nul = text.indexOf(QChar(0));
        if (nul >= 0) {
            text.truncate(nul);
        }
        const QByteArray utf8 = text.toUtf8();
        buffer.Assign({utf8.constData(), static_cast<std::size_t>(utf8.size())});
        allValid = true;
        return ReadAs::Utf8;
    }
    buffer.Consume(static_cast<std::size_t>(mark.length));
    return mark.encoding == Encoding::Utf8 ? ReadAs::Utf8 : readAs;
}

} // namespace tabulon
