#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tabulon {

// The journal of a FolderCommit, as it lies in the export folder, and the
// names it may hold: UTF-8 text, a line each:
//   "Tabulonconverter Exportabschluss 2"
//   the phase: "1" while the commit runs, "zurueck" while it is undone,
//   "zurueck-gezeigt" while it is undone after a new file had been in place
//   the time of the export (ISO 8601), or nothing
//   "keep", a tab, the file's name, a tab, the folder it moves into
//   "put", the temporary file's name, the file's name; "last" the same for
//   the last of them
//   "remove", the file's name / "rmdir", the folder's path
// Names are file names of the folder; kept folders lie in "frueher". A
// journal of version 0.7 ("… 1") has no time and no "last"; its phase is
// "1" while files are still to be kept, then "2".
struct Journal {
    static constexpr int kVersion = 2;
    enum class Phase { Running, Undoing, UndoingShown, Kept /* 0.7: keeping done */ };
    int version = kVersion;
    Phase phase = Phase::Running;
    QDateTime when;
    std::vector<QStringList> lines;
};

inline constexpr QStringView kKeepLine = u"keep";
inline constexpr QStringView kPutLine = u"put";
inline constexpr QStringView kLastLine = u"last";
inline constexpr QStringView kRemoveLine = u"remove";
inline constexpr QStringView kRemoveFolderLine = u"rmdir";
// No journal of this program comes near it.
inline constexpr qint64 kMostJournalBytes = qint64{1} << 20;

// The journal in `bytes`, or nothing when they are no journal of this
// program, or name anything but what an export may move or remove (a
// journal changed by hand moves or removes no other file).
[[nodiscard]] std::optional<Journal> ParseJournal(const QByteArray& bytes);
[[nodiscard]] QByteArray JournalBytes(const Journal& journal);

// A temporary file of an export: "<file>.XXXXXX.tmp", as PendingFile names
// them, of an export's file, its state or the journal.
[[nodiscard]] bool IsTemporaryFile(QStringView name);
// The state of an undone commit: "exportstand.tabulon.abgebrochen", "…-2".
[[nodiscard]] bool IsInterruptedState(QStringView name);

} // namespace tabulon
