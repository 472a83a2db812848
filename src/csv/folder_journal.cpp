/*
 * Turns the journal of a folder commit into text and back, and decides which names its lines may
 * carry. ParseJournal takes a text whole or not at all: header, phase, in version 2 the time, then
 * each line through FitsLine, which leans on the name tests above it. JournalBytes writes the same
 * layout but checks nothing, so a line that FitsLine would refuse can be written and not read
 * back. The recovery also picks the files it deletes with IsTemporaryFile, so a looser name test
 * here widens what it removes.
 */
#include "csv/folder_journal.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

const QString kMagic = u"Tabulonconverter Exportabschluss "_s;

// Plain text tests, no regular expressions: the recovery runs on a plain
// thread too, and Qt's regular expressions keep per-thread state that
// crashes when a plain thread ends on Windows.
bool HasNoPathCharacter(QStringView name)
{
    // QDir::filePath hands an absolute path through unchanged, and a separator could lead to
    // another folder; without this test a journal line could move or remove files outside the
    // export folder.
    return !name.contains(u'/') && !name.contains(u'\\') && !name.contains(u':');
}

bool IsDigits(QStringView text)
{
    // all_of is true for an empty text, hence the first test.
    return !text.isEmpty() &&
           std::ranges::all_of(text, [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
}

// The files of an export and its state, and the states of undone commits.
bool IsExportFile(QStringView name)
{
    return HasNoPathCharacter(name) && ((name.startsWith(u"export") && name.endsWith(u".csv")) ||
                                        name == u"exportstand.tabulon" || IsInterruptedState(name));
}

bool IsKeptFolder(QStringView path)
{
    constexpr QStringView kKept = u"frueher/";
    // Exactly one folder level may follow: "frueher/a" fits, while "frueher/", "frueher/.." and
    // "frueher/a/b" do not.
    const QStringView name = path.mid(std::min(path.size(), kKept.size()));
    return path.startsWith(kKept) && !name.isEmpty() && !name.startsWith(u'.') &&
           HasNoPathCharacter(name);
}

bool FitsLine(const QStringList& line)
{
    // split gives at least one element even for an empty line, so line[0] exists; the other
    // elements are read only after the size test.
    const QString& kind = line[0];
    if (kind == kKeepLine) {
        return line.size() == 3 && IsExportFile(line[1]) && IsKeptFolder(line[2]);
    }
    if (kind == kPutLine || kind == kLastLine) {
        return line.size() == 3 && IsTemporaryFile(line[1]) && IsExportFile(line[2]);
    }
    if (kind == kRemoveLine) {
        return line.size() == 2 && IsExportFile(line[1]);
    }
    if (kind == kRemoveFolderLine) {
        return line.size() == 2 && IsKeptFolder(line[1]);
    }
    return false;
}

QString PhaseText(const Journal& journal)
{
    switch (journal.phase) {
    case Journal::Phase::Running:
        return u"1"_s;
    case Journal::Phase::Undoing:
        return u"zurueck"_s;
    case Journal::Phase::UndoingShown:
        return u"zurueck-gezeigt"_s;
    case Journal::Phase::Kept:
        return u"2"_s;
    }
    return {};
}

} // namespace

bool IsInterruptedState(QStringView name)
{
    constexpr QStringView kName = u"exportstand.tabulon.abgebrochen";
    // "-2" and "-10" fit as endings, "-" and "-02" do not. The size test comes first because the
    // later ones index past the dash.
    return name == kName || (name.startsWith(kName) && name.size() > kName.size() + 1 &&
                             name[kName.size()] == u'-' && IsDigits(name.mid(kName.size() + 1)) &&
                             name[kName.size() + 1] != u'0');
}

bool IsTemporaryFile(QStringView name)
{
    constexpr QStringView kEnd = u".tmp";
    constexpr qsizetype kRandom = 6;
    // The 2 stands for the dot before the random part and at least one character of file name.
    // "export.csv.AbC123.tmp" splits into "export.csv" and "AbC123".
    if (!name.endsWith(kEnd) || name.size() < kEnd.size() + kRandom + 2) {
        return false;
    }
    const QStringView rest = name.chopped(kEnd.size());
    const QStringView random = rest.right(kRandom);
    const QStringView file = rest.chopped(kRandom + 1);
    return rest[rest.size() - kRandom - 1] == u'.' && !random.contains(u'.') &&
           HasNoPathCharacter(random) &&
           (IsExportFile(file) || file == u"exportstand.tabulon.abschluss");
}

std::optional<Journal> ParseJournal(const QByteArray& bytes)
{
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    // The text must end with a line break, which leaves an empty last element; one cut off within
    // a line is refused.
    if (lines.size() < 3 || !lines[0].startsWith(kMagic) || !lines.back().isEmpty()) {
        return std::nullopt;
    }
    Journal journal;
    const QStringView version = QStringView(lines[0]).mid(kMagic.size());
    qsizetype first = 2;
    if (version == u"1") {
        journal.version = 1;
        if (lines[1] == u"2"_s) {
            journal.phase = Journal::Phase::Kept;
        } else if (lines[1] != u"1"_s) {
            return std::nullopt;
        }
    } else if (version == u"2") {
        if (lines.size() < 4) {
            return std::nullopt;
        }
        if (lines[1] == u"zurueck"_s) {
            journal.phase = Journal::Phase::Undoing;
        } else if (lines[1] == u"zurueck-gezeigt"_s) {
            journal.phase = Journal::Phase::UndoingShown;
        } else if (lines[1] != u"1"_s) {
            return std::nullopt;
        }
        journal.when = QDateTime::fromString(lines[2], Qt::ISODateWithMs);
        first = 3;
    } else {
        return std::nullopt;
    }
    // Stops before that empty last element. One unfit line refuses the whole journal, so no part
    // of it is carried out.
    for (qsizetype i = first; i + 1 < lines.size(); ++i) {
        QStringList line = lines[i].split(u'\t');
        if (!FitsLine(line) || (journal.version == 1 && line[0] == kLastLine)) {
            return std::nullopt;
        }
        journal.lines.push_back(std::move(line));
    }
    return journal;
}

QByteArray JournalBytes(const Journal& journal)
{
    QString text = kMagic + QString::number(journal.version) + u'\n' + PhaseText(journal) + u'\n';
    // ParseJournal starts its lines at index 3 with this time and at 2 without it, so both must
    // change together.
    if (journal.version >= 2) {
        text += journal.when.toString(Qt::ISODateWithMs) + u'\n';
    }
    for (const QStringList& line : journal.lines) {
        text += line.join(u'\t') + u'\n';
    }
    return text.toUtf8();
}

} // namespace tabulon
