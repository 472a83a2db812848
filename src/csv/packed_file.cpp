/*
 * Unpacks gzip files and ZIP entries piece by piece into buffers the caller supplies, counting
 * what comes out and throwing once the count passes a limit. For gzip, packed bytes go from the
 * file into an input buffer from which zlib's inflate takes them, the z_stream keeping the place
 * between calls. For ZIP, minizip unpacks and reads through callbacks on a QFile; the directory is
 * read once at construction, and the positions it gave later lead straight to an entry. An entry
 * is opened, read until nothing more comes, then closed, where a wrong checksum shows.
 */
#include "csv/packed_file.h"

#include "model/big_memory.h"
#include "model/encodings.h"
#include "model/integer_text.h"
#include "model/system_errors.h"

#include <QDir>
#include <QFile>
#include <QIODevice>

#include <minizip/unzip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

std::uint64_t UnpackLimit()
{
    const std::uint64_t memory = PhysicalMemoryBytes();
    // A memory size of 0 gives nothing to halve, and a limit of 0 would refuse whatever unpacks to
    // a single byte, so 8 GiB stands in. With 16 GiB of memory the limit is also 8 GiB.
    return memory == 0 ? std::uint64_t{8} << 30 : memory / 2;
}

Error TooBigUnpackedError(const QString& name, std::uint64_t limit)
{
    const bool gigabytes = limit >= std::uint64_t{1} << 30;
    const int shift = gigabytes ? 30 : 20;
    // Adding half a unit before the shift rounds to the nearest: 1.5 GiB becomes 2 GB, 700 MiB
    // stays 700 MB. A limit below half a MiB would round to 0, which the max below turns into 1.
    const auto size = static_cast<qint64>((limit + (std::uint64_t{1} << (shift - 1))) >> shift);
    return Error(
        u"Datei %1 ist entpackt größer als %2 %3, mehr als der halbe Arbeitsspeicher dieses Rechners; sie wird nicht geladen."_s
            .arg(QDir::toNativeSeparators(name), GroupedNumber(std::max<qint64>(size, 1)),
                 gigabytes ? u"GB"_s : u"MB"_s));
}

Error DamagedFileError(const QString& name, const QString& what)
{
    return Error(u"Datei %1 ist beschädigt oder unvollständig (%2); es wurde nichts geladen."_s.arg(
        QDir::toNativeSeparators(name), what));
}

// ---------------------------------------------------------------- gzip

struct GzipReader::Stream {
    z_stream z{};
};

namespace {

constexpr std::size_t kPackedChunk = std::size_t{1} << 20;

} // namespace

GzipReader::GzipReader(QFile& file, const QString& name, std::uint64_t limit)
    : m_file(file), m_name(name), m_limit(limit), m_stream(std::make_unique<Stream>()),
      m_input(kPackedChunk)
{
    // 16 + 15: a gzip header and trailer around the deflated bytes, whose
    // checksum zlib compares at the end of each member.
    if (inflateInit2(&m_stream->z, 16 + MAX_WBITS) != Z_OK) {
        // The destructor does not run after this throw, so inflateEnd is not called on a stream
        // that was never set up; the unique_ptr still frees the struct.
        throw Error(OutOfMemoryText());
    }
}

GzipReader::~GzipReader()
{
    inflateEnd(&m_stream->z);
}

// Overwrites the buffer from its front, so it may be called only when avail_in is 0; packed bytes
// still waiting would be lost. A read of 0 bytes marks the end, and later calls then return false
// without touching the file.
bool GzipReader::FillInput()
{
    if (m_inputEnded) {
        return false;
    }
    const qint64 got = m_file.read(m_input.data(), static_cast<qint64>(m_input.size()));
    if (got < 0) {
        throw CannotOpenFileError(m_name, FileErrorText(m_file));
    }
    m_packedRead += got;
    m_inputEnded = got == 0;
    m_stream->z.next_in = reinterpret_cast<Bytef*>(m_input.data());
    m_stream->z.avail_in = static_cast<uInt>(got);
    return got > 0;
}

// Unlike FillInput this keeps the bytes not yet consumed. Read needs it between two members, where
// the two bytes that identify the next one may lie on either side of a buffer's end.
void GzipReader::KeepAtLeast(std::size_t count)
{
    z_stream& z = m_stream->z;
    if (z.avail_in >= count || m_inputEnded) {
        return;
    }
    // What is left moves to the front, the next bytes of the file go behind.
    const std::size_t left = z.avail_in;
    // memmove, because source and target lie in the same buffer and may overlap. With 1 byte left,
    // it goes to index 0, the file is read in from index 1, and avail_in becomes 1 + got.
    std::memmove(m_input.data(), z.next_in, left);
    const qint64 got =
        m_file.read(m_input.data() + left, static_cast<qint64>(m_input.size() - left));
    if (got < 0) {
        throw CannotOpenFileError(m_name, FileErrorText(m_file));
    }
    m_packedRead += got;
    m_inputEnded = got == 0;
    z.next_in = reinterpret_cast<Bytef*>(m_input.data());
    z.avail_in = static_cast<uInt>(left + static_cast<std::size_t>(got));
}

// Loops until `out` is full or the last member has ended, so a result shorter than `max` means the
// end has been reached. A file with no bytes at all counts as cut short and throws.
std::size_t GzipReader::Read(char* out, std::size_t max)
{
    z_stream& z = m_stream->z;
    // zlib counts the room in avail_out as a uInt; a larger `max` would be cut off by the cast
    // below.
    max = std::min<std::size_t>(max, std::numeric_limits<uInt>::max());
    std::size_t written = 0;
    while (written < max && !m_done) {
        if (z.avail_in == 0 && !FillInput()) {
            // The file ended inside a member.
            throw DamagedFileError(m_name, u"das gzip-Archiv endet mitten in den Daten"_s);
        }
        z.next_out = reinterpret_cast<Bytef*>(out + written);
        z.avail_out = static_cast<uInt>(max - written);
        const int status = inflate(&z, Z_NO_FLUSH);
        // avail_out is now the room inflate left over: with `max` 100 and 30 bytes already written
        // it was given 70, and if 20 remain, 80 are written.
        written = max - z.avail_out;
        if (status == Z_STREAM_END) {
            // Another member may follow, as when gzip files were joined;
            // anything else after the last one is ignored, as gzip does.
            KeepAtLeast(2);
            if (z.avail_in >= 2 && z.next_in[0] == 0x1f && z.next_in[1] == 0x8b) {
                // The reset leaves next_in and avail_in alone, so the next member is read on from
                // the byte after the previous one.
                inflateReset(&z);
            } else {
                m_done = true;
            }
        } else if (status == Z_MEM_ERROR) {
            throw Error(OutOfMemoryText());
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            // Z_BUF_ERROR does not lead here: it only says that inflate could not go on with the
            // input and room it had, and the next round fetches more input.
            throw DamagedFileError(m_name, u"die gzip-Daten sind fehlerhaft"_s);
        }
    }
    // The count runs over all members together, so many small ones joined cannot get past the
    // limit. It is compared after unpacking, so up to `max` bytes beyond the limit may already be
    // in `out` when this throws.
    m_unpacked += written;
    if (m_unpacked > m_limit) {
        throw TooBigUnpackedError(m_name, m_limit);
    }
    return written;
}

// Puts file, zlib state and counters back together; the limit then counts from zero again.
void GzipReader::Rewind()
{
    if (!m_file.seek(0)) {
        throw CannotOpenFileError(m_name, FileErrorText(m_file));
    }
    inflateReset(&m_stream->z);
    // Packed bytes from the old place still wait in the buffer, and inflateReset does not drop
    // them. With 0 here the next Read fills the buffer from the file's start.
    m_stream->z.avail_in = 0;
    m_packedRead = 0;
    m_unpacked = 0;
    m_inputEnded = false;
    m_done = false;
}

// ---------------------------------------------------------------- ZIP

namespace {

// minizip reads the archive through these, from a QFile: so a name with
// umlauts opens on every system, as every other file of the program does.
voidpf OpenFile(voidpf, const void* file, int)
{
    // The "file name" handed to unzOpen2_64 is the QFile itself, already open. Returned here, it
    // becomes the `stream` that the other callbacks cast back.
    return const_cast<void*>(file);
}

uLong ReadFile(voidpf, voidpf stream, void* buffer, uLong size)
{
    const qint64 got =
        static_cast<QFile*>(stream)->read(static_cast<char*>(buffer), static_cast<qint64>(size));
    // The unsigned result cannot carry -1. A failed read looks like the end of the file here, and
    // FileError lets minizip tell the two apart.
    return got < 0 ? 0 : static_cast<uLong>(got);
}

uLong WriteFile(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T TellFile(voidpf, voidpf stream)
{
    return static_cast<ZPOS64_T>(static_cast<QFile*>(stream)->pos());
}

long SeekFile(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* file = static_cast<QFile*>(stream);
    qint64 base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
        base = file->pos();
    } else if (origin == ZLIB_FILEFUNC_SEEK_END) {
        base = file->size();
    }
    // Checked by subtraction, so that the sum below cannot overflow qint64. For
    // ZLIB_FILEFUNC_SEEK_SET the base stays 0.
    if (offset > static_cast<ZPOS64_T>(std::numeric_limits<qint64>::max() - base)) {
        return -1;
    }
    return file->seek(base + static_cast<qint64>(offset)) ? 0 : -1;
}

int CloseFile(voidpf, voidpf)
{
    return 0; // the archive owns the file
}

int FileError(voidpf, voidpf stream)
{
    return static_cast<QFile*>(stream)->error() == QFileDevice::NoError ? 0 : 1;
}

// The upper half of code page 437, in which ZIP tools write names that are
// not marked as UTF-8 (Windows' own "Send to compressed folder" among them).
constexpr std::array<char16_t, 128> kCp437 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Bytes that form valid UTF-8 are taken as such even without the mark; plain ASCII reads the same
// either way. Otherwise each byte is one character: 0x81 is looked up at index 1 and gives U+00FC,
// "ü".
QString EntryName(const char* bytes, std::size_t size, bool utf8)
{
    const std::string_view name(bytes, size);
    if (utf8 || ValidUtf8Prefix(name) == name.size()) {
        return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }
    QString text;
    text.reserve(static_cast<qsizetype>(name.size()));
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        text += byte < 0x80 ? QChar(char16_t{byte}) : QChar(kCp437[byte - 0x80]);
    }
    return text;
}

} // namespace

ZipArchive::ZipArchive(const QString& path, const QString& name, std::uint64_t limit)
    : m_name(name), m_file(std::make_unique<QFile>(path)), m_limit(limit)
{
    if (!m_file->open(QIODevice::ReadOnly)) {
        throw CannotOpenFileError(path, FileErrorText(*m_file));
    }
    zlib_filefunc64_def functions{};
    functions.zopen64_file = OpenFile;
    functions.zread_file = ReadFile;
    functions.zwrite_file = WriteFile;
    functions.ztell64_file = TellFile;
    functions.zseek64_file = SeekFile;
    functions.zclose_file = CloseFile;
    functions.zerror_file = FileError;
    m_zip = unzOpen2_64(m_file.get(), &functions);
    if (m_zip == nullptr) {
        throw DamagedFileError(m_name, u"das Inhaltsverzeichnis des ZIP-Archivs fehlt"_s);
    }
    try {
        ReadDirectory();
    } catch (...) {
        // No destructor runs after a constructor that throws.
        unzClose(m_zip);
        m_zip = nullptr;
        throw;
    }
}

std::unique_ptr<ZipArchive> ZipArchive::Reopen() const
{
    // The copy has its own QFile and minizip handle, and so its own reading position. It reads the
    // directory again and can throw as the constructor does.
    return std::make_unique<ZipArchive>(m_file->fileName(), m_name, m_limit);
}

void ZipArchive::ReadDirectory()
{
    // A ZIP directory stores a name's length in 16 bits, so 65535 bytes at most, and 64 KiB holds
    // the longest one.
    std::vector<char> nameBuffer(std::size_t{1} << 16);
    int status = unzGoToFirstFile(m_zip);
    while (status == UNZ_OK) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nameBuffer.data(),
                                    static_cast<uLong>(nameBuffer.size()), nullptr, 0, nullptr,
                                    0) != UNZ_OK) {
            Damaged({});
        }
        unz64_file_pos position{};
        unzGetFilePos64(m_zip, &position);
        ZipEntry entry;
        const std::size_t length = std::min<std::size_t>(info.size_filename, nameBuffer.size());
        // Bit 11 of the flags (0x800) marks the name as UTF-8; bit 0, used below, marks the entry
        // as encrypted.
        entry.name = EntryName(nameBuffer.data(), length, (info.flag & 0x800) != 0);
        entry.size = info.uncompressed_size;
        entry.packedSize = info.compressed_size;
        entry.folder = entry.name.endsWith(u'/') || entry.name.endsWith(u'\\');
        entry.encrypted = (info.flag & 1) != 0;
        entry.position = position.pos_in_zip_directory;
        entry.number = position.num_of_file;
        m_entries.push_back(std::move(entry));
        status = unzGoToNextFile(m_zip);
    }
    // Only the regular end of the list is accepted; with any other status the entries gathered so
    // far are thrown away with the archive.
    if (status != UNZ_END_OF_LIST_OF_FILE) {
        Damaged({});
    }
}

ZipArchive::~ZipArchive()
{
    // minizip is closed here in the body, while m_file still exists; the members are destroyed
    // only afterwards.
    if (m_zip != nullptr) {
        if (m_open != nullptr) {
            unzCloseCurrentFile(m_zip);
        }
        unzClose(m_zip);
    }
}

// The pointer leads into m_entries, which is filled only during construction, so it holds as long
// as the archive lives.
const ZipEntry* ZipArchive::Find(const QString& name) const
{
    const auto exact = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&name](const ZipEntry& e) { return e.name == name; });
    if (exact != m_entries.end()) {
        return &*exact;
    }
    const auto folded =
        std::find_if(m_entries.begin(), m_entries.end(), [&name](const ZipEntry& e) {
            return e.name.compare(name, Qt::CaseInsensitive) == 0;
        });
    return folded == m_entries.end() ? nullptr : &*folded;
}

qint64 ZipArchive::FileSize() const noexcept
{
    return m_file->size();
}

void ZipArchive::Damaged(const QString& entry) const
{
    throw DamagedFileError(
        m_name, entry.isEmpty() ? u"das Inhaltsverzeichnis des ZIP-Archivs ist fehlerhaft"_s
                                : u"Eintrag \"%1\" im ZIP-Archiv ist fehlerhaft"_s.arg(entry));
}

// Keeps a pointer to `entry`, which must therefore outlive the reading. An entry still open is
// closed first, without its checks.
void ZipArchive::Open(const ZipEntry& entry)
{
    if (m_open != nullptr) {
        Close(false);
    }
    if (entry.encrypted) {
        throw Error(
            u"Datei %1: Eintrag \"%2\" ist mit einem Kennwort verschlüsselt. Bitte entpacken und die Datei selbst laden."_s
                .arg(QDir::toNativeSeparators(m_name), entry.name));
    }
    // The size the directory declares is enough to refuse an entry before anything is unpacked;
    // Read counts the real bytes as well.
    if (entry.size > m_limit) {
        throw TooBigUnpackedError(m_name, m_limit);
    }
    unz64_file_pos position{entry.position, entry.number};
    if (unzGoToFilePos64(m_zip, &position) != UNZ_OK) {
        Damaged(entry.name);
    }
    int method = 0;
    int level = 0;
    // Opened raw (the last argument) just to learn the packing method, so that an unknown one gets
    // its own message. It is closed again at once and opened below for unpacking.
    if (unzOpenCurrentFile2(m_zip, &method, &level, 1) != UNZ_OK) {
        Damaged(entry.name);
    }
    unzCloseCurrentFile(m_zip);
    if (method != 0 && method != Z_DEFLATED) {
        throw Error(
            u"Datei %1: Eintrag \"%2\" ist mit einem Verfahren gepackt, das der Tabulonconverter nicht kennt (Nr. %3). Bitte entpacken und die Datei selbst laden."_s
                .arg(QDir::toNativeSeparators(m_name), entry.name)
                .arg(method));
    }
    if (unzOpenCurrentFile(m_zip) != UNZ_OK) {
        Damaged(entry.name);
    }
    // Set only after all steps have succeeded, so after a throw above Close and the destructor
    // find no open entry.
    m_open = &entry;
    m_readSoFar = 0;
}

// Needs an entry opened by Open; its name goes into the message when unpacking fails.
std::size_t ZipArchive::Read(char* out, std::size_t max)
{
    // minizip returns the count as an int, in which 1 GiB still fits.
    max = std::min<std::size_t>(max, std::size_t{1} << 30);
    const int got = unzReadCurrentFile(m_zip, out, static_cast<unsigned>(max));
    if (got < 0) {
        Damaged(m_open->name);
    }
    m_readSoFar += static_cast<std::uint64_t>(got);
    // minizip stops at the size the directory gives, which was checked.
    if (m_readSoFar > m_limit) {
        throw TooBigUnpackedError(m_name, m_limit);
    }
    return static_cast<std::size_t>(got);
}

void ZipArchive::Close(bool check)
{
    const ZipEntry* entry = m_open;
    // Cleared before anything can throw, so that the destructor does not close the entry a second
    // time.
    m_open = nullptr;
    // minizip compares the checksum only when the entry was read to its end, so a reading that
    // stopped early has to be noticed by its byte count.
    const bool wholeRead = entry != nullptr && m_readSoFar == entry->size;
    const int status = unzCloseCurrentFile(m_zip);
    if (check && entry != nullptr && (status != UNZ_OK || !wholeRead)) {
        Damaged(entry->name);
    }
}

} // namespace tabulon
