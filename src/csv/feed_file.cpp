/*
 * Decides from a file's first bytes how a product list is to be loaded, then hands it to the CSV,
 * gzip, ZIP or workbook reader, or throws an Error with a message for the user. InspectFeedFile
 * and ImportFeedFile share the same steps: KindOf first, and for a ZIP archive LoadableWorkbook,
 * then LoadableEntries if it is no workbook. Inspecting first is optional, since ImportFeedFile
 * repeats the checks and keeps nothing between calls. Packed lists reach the CSV import through a
 * ByteSource, whose callbacks unpack on demand and can start over.
 */
#include "csv/feed_file.h"

#include "csv/chunk_reader.h"
#include "csv/packed_file.h"
#include "csv/workbook.h"
#include "model/system_errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// Just the kinds that can be loaded: a refused format leaves KindOf as an exception, so callers
// need no case for it.
enum class FeedKind { Csv, Gzip, Zip };

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// substr cuts at the end of `bytes`, so a file shorter than the magic compares unequal and an
// empty one matches none.
bool StartsWith(std::string_view bytes, std::string_view magic)
{
    return bytes.substr(0, magic.size()) == magic;
}

// What the file is by its first bytes; throws for what the load refuses.
FeedKind KindOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw CannotOpenFileError(path, FileErrorText(file));
    }
    // A pipe (a list handed over as `<(zcat liste.csv.gz)`) gives its bytes
    // once: what is read here to tell the kind would be missing from the load.
    if (file.isSequential()) {
        throw Error(
            u"Datei %1 ist keine gewöhnliche Datei (etwa eine Pipe); der Tabulonconverter "
            "lädt nur Dateien, die er mehrmals von vorn lesen kann. Bitte die Liste erst als "
            "Datei speichern."_s.arg(Native(path)));
    }
    // Sixteen bytes cover the longest test below, the ten that bzip2 needs.
    char head[16] = {};
    const qint64 got = file.read(head, sizeof head);
    // read gives -1 on failure, which as a size would become huge; it counts as no bytes.
    const std::string_view bytes(head, got < 0 ? 0 : static_cast<std::size_t>(got));
    if (StartsWith(bytes, "\x1f\x8b")) {
        return FeedKind::Gzip;
    }
    // An archive without entries begins with its end record, PK 05 06. It counts as a ZIP here so
    // that LoadableEntries can refuse it with a fitting message.
    if (StartsWith(bytes, "PK\x03\x04") || StartsWith(bytes, "PK\x05\x06")) {
        return FeedKind::Zip;
    }
    const QString name = Native(path);
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The old Office formats share this signature, so here the suffix has to tell them apart.
    // Whatever is not .doc, .ppt or .msg is reported as an old Excel file.
    if (StartsWith(bytes, "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1")) {
        if (suffix == u"doc" || suffix == u"ppt" || suffix == u"msg") {
            throw Error(
                u"Datei %1 ist ein Word-, PowerPoint- oder Outlook-Dokument im alten Format, keine Produktliste."_s
                    .arg(name));
        }
        throw Error(
            u"Datei %1 ist eine Excel-Datei im alten Format (.xls). Bitte in Excel als .xlsx oder CSV speichern."_s
                .arg(name));
    }
    if (StartsWith(bytes, "%PDF-")) {
        throw Error(
            u"Datei %1 ist ein PDF. Eine Produktliste lädt der Tabulonconverter als CSV-, Excel- oder OpenDocument-Datei; bitte den Lieferanten um eine solche bitten."_s
                .arg(name));
    }
    if (StartsWith(bytes, "\x89PNG\r\n\x1a\n") || StartsWith(bytes, "\xff\xd8\xff") ||
        StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) {
        throw Error(u"Datei %1 ist ein Bild, keine Produktliste."_s.arg(name));
    }
    // The xz literal is in two pieces because a hex escape takes every hex digit that follows:
    // unsplit, the 7 would be read as part of \xfd.
    const struct {
        std::string_view magic;
        const char16_t* kind;
    } archives[] = {
        {"7z\xbc\xaf\x27\x1c", u"ein 7-Zip-Archiv"},
        {"Rar!\x1a\x07", u"ein RAR-Archiv"},
        {"\xfd"
         "7zXZ\x00",
         u"mit xz gepackt"},
        {"\x28\xb5\x2f\xfd", u"mit zstd gepackt"},
        {"BZh", u"mit bzip2 gepackt"},
    };
    // Three plain letters could also open a CSV file, so "BZh" alone is not enough: a header
    // "BZh;Preis" passes on as CSV, while "BZh91AY&SY" is refused. The size test comes before
    // substr, which throws when it starts past the end.
    for (const auto& archive : archives) {
        // bzip2: "BZh", the block size, then the block's magic number.
        if (StartsWith(bytes, archive.magic) &&
            (archive.magic != "BZh" || (bytes.size() >= 10 && bytes.substr(4, 6) == "1AY&SY"))) {
            throw Error(
                u"Datei %1 ist %2. Der Tabulonconverter liest ZIP- und gzip-Archive; bitte die Datei entpacken und die Produktliste darin laden."_s
                    .arg(name, QString::fromUtf16(archive.kind)));
        }
    }
    // CSV has no signature, so everything unrecognised lands here, an empty file included.
    return FeedKind::Csv;
}

// An unpackLimit of 0 means the default from UnpackLimit(), not that nothing may be unpacked.
std::uint64_t LimitOf(const ImportOptions& options)
{
    return options.unpackLimit == 0 ? UnpackLimit() : options.unpackLimit;
}

QString Quoted(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names) {
        quoted += u'"' + name + u'"';
    }
    return quoted.join(u", "_s);
}

// The files of the archive that may be product lists: its CSV and text files
// (or every file when it has none of those), not the folders, nor what macOS
// adds ("__MACOSX/", "._name", ".DS_Store").
std::vector<const ZipEntry*> CsvEntries(const ZipArchive& archive)
{
    // The pointers refer to the archive's own entries, so the result must not outlive `archive`.
    std::vector<const ZipEntry*> files;
    std::vector<const ZipEntry*> lists;
    for (const ZipEntry& entry : archive.Entries()) {
        // Without a slash lastIndexOf gives -1, and mid(0) keeps the whole name; "listen/a.csv"
        // becomes "a.csv".
        const QString base = entry.name.mid(entry.name.lastIndexOf(u'/') + 1);
        if (entry.folder || entry.name.startsWith(u"__MACOSX/") || base.startsWith(u"._") ||
            base == u".DS_Store") {
            continue;
        }
        files.push_back(&entry);
        // Lower case lets "LISTE.CSV" count too. A .txt counts as well, so liste.csv beside
        // liesmich.txt makes two candidates and the user must choose.
        const QString suffix = QFileInfo(base).suffix().toLower();
        if (suffix == u"csv" || suffix == u"txt" || suffix == u"tsv") {
            lists.push_back(&entry);
        }
    }
    return lists.empty() ? files : lists;
}

QStringList NamesOf(const std::vector<const ZipEntry*>& entries)
{
    QStringList names;
    for (const ZipEntry* entry : entries) {
        names += entry->name;
    }
    return names;
}

// Refuses the binary workbook for both callers; None is passed on and means an ordinary ZIP
// archive.
WorkbookKind LoadableWorkbook(ZipArchive& archive, const QString& path)
{
    const WorkbookKind kind = KindOfWorkbook(archive);
    if (kind == WorkbookKind::ExcelBinary) {
        throw Error(
            u"Datei %1 ist eine Excel-Arbeitsmappe im Binärformat (.xlsb). Bitte in Excel als .xlsx oder CSV speichern."_s
                .arg(Native(path)));
    }
    return kind;
}

// Never returns an empty vector, which is what lets ImportFeedFile call front() unchecked.
std::vector<const ZipEntry*> LoadableEntries(const ZipArchive& archive, const QString& path)
{
    std::vector<const ZipEntry*> entries = CsvEntries(archive);
    if (entries.empty()) {
        throw Error(u"Datei %1 ist ein ZIP-Archiv ohne CSV-Datei."_s.arg(Native(path)));
    }
    return entries;
}

std::optional<ImportResult> ImportGzip(const QString& path, const ImportOptions& options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw CannotOpenFileError(path, FileErrorText(file));
    }
    GzipReader reader(file, path, LimitOf(options));
    ByteSource source;
    // Room for `max` bytes is reserved first, but the buffer grows just by what the reader
    // delivered, so a short read leaves no stray bytes in it.
    source.read = [&reader](ReadBuffer& buffer, std::size_t max) {
        const std::size_t got = reader.Read(buffer.Reserve(max), max);
        buffer.Grow(got);
        return got;
    };
    source.rewind = [&reader] { reader.Rewind(); };
    // Counted in packed bytes because totalBytes is the size of the packed file; unpacked bytes
    // would run past that total.
    source.position = [&reader] { return reader.PackedRead(); };
    source.totalBytes = file.size();
    source.name = path;
    source.unpacks = true;
    return ImportCsvSource(source, options);
}

std::optional<ImportResult> ImportZipEntry(ZipArchive& archive, const ZipEntry& entry,
                                           const ImportOptions& options)
{
    // The entry must be open before the first read; opening it again is also how rewind gets back
    // to its start.
    archive.Open(entry);
    ByteSource source;
    source.read = [&archive](ReadBuffer& buffer, std::size_t max) {
        const std::size_t got = archive.Read(buffer.Reserve(max), max);
        buffer.Grow(got);
        return got;
    };
    source.rewind = [&archive, &entry] { archive.Open(entry); };
    source.position = [&archive] { return static_cast<qint64>(archive.ReadSoFar()); };
    source.totalBytes = static_cast<qint64>(entry.size);
    source.name = archive.Name();
    source.unpacks = true;
    std::optional<ImportResult> result = ImportCsvSource(source, options);
    // Read to its end: the entry's checksum tells whether it came whole.
    archive.Close(result.has_value());
    return result;
}

} // namespace

// A cheap hint that doesn't throw: a file that cannot be opened or has under four bytes gives
// false. A CSV starting with "PK;1" gives true, and InspectFeedFile then finds nothing to choose
// in it.
bool MayHoldSeveral(const QString& path)
{
    QFile file(path);
    char head[4] = {};
    return file.open(QIODevice::ReadOnly) && file.read(head, sizeof head) == sizeof head &&
           std::string_view(head, 2) == "PK";
}

// Both lists stay empty when there is no choice to make, so a workbook with one sheet or an
// archive with one candidate looks like a plain CSV file here.
FeedContents InspectFeedFile(const QString& path, std::uint64_t unpackLimit)
{
    FeedContents contents;
    if (KindOf(path) != FeedKind::Zip) {
        return contents;
    }
    ZipArchive archive(path, path, unpackLimit == 0 ? UnpackLimit() : unpackLimit);
    const WorkbookKind kind = LoadableWorkbook(archive, path);
    if (kind != WorkbookKind::None) {
        if (HasSeveralSheets(archive, kind)) {
            contents.sheets = WorkbookSheets(archive, kind);
        }
    } else {
        const std::vector<const ZipEntry*> entries = LoadableEntries(archive, path);
        if (entries.size() > 1) {
            contents.entries = NamesOf(entries);
        }
    }
    return contents;
}

std::optional<ImportResult> ImportFeedFile(const QString& path, const ImportOptions& options,
                                           const FeedChoice& choice)
{
    // KindOf has read from its own QFile, so each loader opens the path anew and starts at the
    // first byte.
    switch (KindOf(path)) {
    case FeedKind::Csv:
        return ImportCsvFile(path, options);
    case FeedKind::Gzip:
        return ImportGzip(path, options);
    case FeedKind::Zip:
        break;
    }
    ZipArchive archive(path, path, LimitOf(options));
    const WorkbookKind kind = LoadableWorkbook(archive, path);
    if (kind != WorkbookKind::None) {
        // For a workbook just choice.sheet counts; choice.entry is not looked at.
        return ImportWorkbookSheet(archive, kind, choice.sheet, options);
    }
    const std::vector<const ZipEntry*> entries = LoadableEntries(archive, path);
    const ZipEntry* entry = entries.front();
    if (!choice.entry.isEmpty()) {
        // The choice is matched against every file in the archive, not just the candidates: with
        // a.csv and daten.dat inside, daten.dat can still be loaded by name, though the error
        // message lists a.csv alone.
        QStringList all;
        for (const ZipEntry& any : archive.Entries()) {
            if (!any.folder) {
                all += any.name;
            }
        }
        const qsizetype index = IndexOfName(all, choice.entry);
        if (index < 0) {
            throw Error(u"Datei %1 enthält keine Datei \"%2\". Darin stehen: %3."_s.arg(
                Native(path), choice.entry, Quoted(NamesOf(entries))));
        }
        // Looks up the name as the archive spells it, not as the user typed it.
        entry = archive.Find(all[index]);
    } else if (entries.size() > 1) {
        throw Error(
            u"Datei %1 enthält mehrere CSV-Dateien: %2. Welche geladen wird, sagt --eintrag NAME."_s
                .arg(Native(path), Quoted(NamesOf(entries))));
    }
    return ImportZipEntry(archive, *entry, options);
}

} // namespace tabulon
