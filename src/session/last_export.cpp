#include "session/last_export.h"

#include "csv/folder_commit.h"
#include "model/error.h"
#include "model/grid.h"
#include "shop/repeated_keys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <tuple>
#include <unordered_set>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// A header without the " (n)" the load appended (the key header of a state
// of an earlier version, which kept it). By hand, as every name test of the
// export: it runs on a plain thread, where Qt's regular expressions crash
// Windows programs when the thread ends.
std::string WithoutNumber(std::string_view header)
{
    if (header.ends_with(')')) {
        const std::size_t open = header.rfind(" (");
        if (open != std::string_view::npos && open + 3 < header.size() &&
            std::all_of(header.begin() + static_cast<std::ptrdiff_t>(open + 2), header.end() - 1,
                        [](char ch) { return ch >= '0' && ch <= '9'; })) {
            return std::string(header.substr(0, open));
        }
    }
    return std::string(header);
}

} // namespace

std::string KeyHeaderOf(const ExportState& last)
{
    return WithoutNumber(last.keyHeader);
}

bool HoldsKeysOf(const ExportState& last, const Grid& table, int column)
{
    std::unordered_set<std::uint64_t> known;
    known.reserve(last.Size());
    for (std::size_t row = 0; row < last.Size(); ++row) {
        known.insert(KeyIndex::KeyHash(last.Key(row)));
    }
    qint64 found = 0;
    table.ForEachCell(column, [&](int row, std::string_view cell) {
        found += row > 0 && known.contains(KeyIndex::KeyHash(KeyText(cell))) ? 1 : 0;
        return true;
    });
    return found > 0 && found * 2 >= table.RowCount() - 1;
}

namespace {

// What the shop keeps of a role's field: "die Beschreibungen".
QString KeptOfRole(Role role)
{
    switch (role) {
    case Role::Description:
        return u"die Beschreibungen"_s;
    case Role::ShortDescription:
        return u"die Kurzbeschreibungen"_s;
    case Role::RegularPrice:
        return u"die Preise"_s;
    case Role::SalePrice:
        return u"die Angebotspreise"_s;
    case Role::Images:
        return u"die Bilder"_s;
    case Role::Categories:
        return u"die Kategorien"_s;
    case Role::Tags:
        return u"die Schlagwörter"_s;
    case Role::Stock:
        return u"die Lagerbestände"_s;
    case Role::Name:
        return u"die Produktnamen"_s;
    default:
        return u"die Werte dieses Felds"_s;
    }
}

} // namespace

QStringList GoneColumns(const ExportState& last, Importer importer, const std::string& columns)
{
    if (!last.comparable || last.importer != importer) {
        return {};
    }
    const QStringList now = QString::fromStdString(columns).split(u'\n', Qt::SkipEmptyParts);
    QStringList gone;
    for (const QString& name :
         QString::fromStdString(last.columns).split(u'\n', Qt::SkipEmptyParts)) {
        if (now.contains(name)) {
            continue;
        }
        if (importer == Importer::Plugin) {
            gone += u"Spalte \"%1\" fehlt seit dem letzten Export: der Shop behält, was er aus "
                    "ihr hat."_s.arg(name);
            continue;
        }
        const auto role = std::ranges::find_if(KnownRoles(), [&name](Role known) {
            return known != Role::Attribute && WooCommerceHeader(known) == name;
        });
        if (role != KnownRoles().end()) {
            gone += u"Spalte \"%1\" (%2) fehlt seit dem letzten Export: der Shop behält %3, die "
                    "er hat."_s.arg(RoleCaption(*role), name, KeptOfRole(*role));
        }
    }
    return gone;
}

QString StateProblem(const QString& path, const QString& problem)
{
    return u"der Exportstand %1 %2"_s.arg(
        QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), problem);
}

std::optional<ExportState> ReadState(const QString& path, QString& why)
{
    QFile file(path);
    if (!file.exists()) {
        why = u"im Ordner gibt es noch keinen Exportstand"_s;
        return std::nullopt;
    }
    // Only a plain file: opening a pipe of that name would wait.
    if (!QFileInfo(path).isFile()) {
        why = StateProblem(path, u"ist keine Datei"_s);
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        why = StateProblem(path, u"ist nicht zu lesen (%1)"_s.arg(file.errorString()));
        return std::nullopt;
    }
    // No state comes near 4 GB: such a file is not read at all.
    if (file.size() > std::numeric_limits<std::uint32_t>::max()) {
        why = StateProblem(path, u"ist beschädigt"_s);
        return std::nullopt;
    }
    // Read straight into the state's own memory: a state is some 30 MB for a
    // million rows.
    std::string bytes(static_cast<std::size_t>(std::max<qint64>(file.size(), 0)), '\0');
    if (file.read(bytes.data(), static_cast<qint64>(bytes.size())) != file.size()) {
        why = StateProblem(path, u"ist nicht zu lesen (%1)"_s.arg(file.errorString()));
        return std::nullopt;
    }
    try {
        return ExportState::Read(std::move(bytes));
    } catch (const Error& e) {
        why = StateProblem(path, e.Message());
        return std::nullopt;
    }
}

StateUse UseOf(const ExportState& last, Importer importer, bool filtered,
               const std::string& keyHeader, const QString& path, QString& why)
{
    if (KeyHeaderOf(last) != keyHeader) {
        why = u"der letzte Export hatte eine andere Schlüsselspalte (%1)"_s.arg(
            QString::fromUtf8(KeyHeaderOf(last)));
        return StateUse::None;
    }
    // Its keys but for the products a filter left out: those are not gone;
    // the keys it removed still are.
    const StateUse keys = filtered && !last.filtered ? StateUse::RemovedKeys : StateUse::Keys;
    if (last.importer != importer) {
        why = u"der letzte Export war für %1"_s.arg(ImporterCaption(last.importer));
        return keys;
    }
    if (last.filtered != filtered) {
        // Changes of the filtered data against all data would remove every
        // product the filter left out.
        why = last.filtered ? u"der letzte Export war von den gefilterten Daten"_s
                            : u"der letzte Export war von allen Daten"_s;
        return keys;
    }
    if (!last.comparable) {
        why = StateProblem(path, u"stammt von einer früheren Version des Programms"_s);
        return keys;
    }
    return StateUse::Changes;
}

QString KeptFolder(const QDateTime& written)
{
    return u"%1/%2"_s.arg(QString::fromUtf16(kKeptFolder),
                          written.toLocalTime().toString(u"yyyy-MM-dd_HH-mm-ss"_s));
}

QString FreeKeptFolder(const QString& folder, const QDateTime& written)
{
    const QString first = KeptFolder(written);
    QString into = first;
    for (int n = 2; QFileInfo::exists(QDir(folder).filePath(into)); ++n) {
        into = u"%1_%2"_s.arg(first).arg(n);
    }
    return into;
}

QStringList KeptFolders(const QString& folder)
{
    QStringList names = QDir(QDir(folder).filePath(QString::fromUtf16(kKeptFolder)))
                            .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // "2026-12-09_03-00-00", then "…_2" up to "…_10" and on.
    const auto order = [](const QString& name) {
        constexpr qsizetype kTime = 19;
        bool number = false;
        const int n = name.mid(kTime + 1).toInt(&number);
        return std::tuple(name.left(kTime), name.size() == kTime ? 1 : number ? n : 0, name);
    };
    std::ranges::sort(names, {}, order);
    return names;
}

QString KeepEarlierExport(FolderCommit& commit, const QString& folder, const QStringList& names,
                          const std::optional<QDateTime>& written)
{
    if (names.isEmpty()) {
        return {};
    }
    QDateTime newest;
    for (const QString& name : names) {
        newest = std::max(newest, QFileInfo(QDir(folder).filePath(name)).lastModified());
    }
    const QString into = FreeKeptFolder(folder, written.value_or(newest));
    for (const QString& name : names) {
        commit.Keep(name, into);
    }
    QStringList earlier = KeptFolders(folder);
    while (earlier.size() >= kKeptExports) {
        commit.RemoveFolder(QString::fromUtf16(kKeptFolder) + u'/' + earlier.takeFirst());
    }
    return into;
}

} // namespace tabulon
