// libFuzzer target over the journal an export leaves in its folder while it
// puts its files in place (what the next export undoes or finishes): bytes
// in, as the journal of a folder holding an export's files, temporary
// files, files moved aside and a kept export; then the folder recovered.
// The first byte picks the form: 0 the bytes as they are; 1 the first line
// of a journal of version 0.7 put before them, any other that of this
// version, so that the fuzzer reaches its lines. Checks, not just "no
// crash": nothing outside the folder is touched, the journal, the files
// moved aside and the temporary files of an export are gone afterwards
// (unless a move failed, which the recovery reports).

#include "csv/folder_commit.h"
#include "model/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace tabulon;
using namespace Qt::Literals::StringLiterals;

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "journal fuzzer: %s\n", what);
    std::abort();
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        Fail("cannot write the folder");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    static QTemporaryDir root;
    const QDir top(root.path());
    const QString folder = top.filePath(u"import"_s);
    QDir(folder).removeRecursively();
    top.mkpath(u"import/frueher/2026-12-09_03-00-00"_s);
    const QByteArray outside = "draussen";
    Write(top.filePath(u"draussen.txt"_s), outside);
    const QDir dir(folder);
    Write(dir.filePath(u"export_neu.csv"_s), "alt");
    Write(dir.filePath(u"export_neu.csv.Ab3dE9.tmp"_s), "neu");
    Write(dir.filePath(u"exportstand.tabulon.Qw3Er5.tmp"_s), "neuer stand");
    Write(dir.filePath(u"exportstand.tabulon"_s), "stand");
    dir.mkpath(QString::fromUtf16(kCommitBackup));
    Write(dir.filePath(QString::fromUtf16(kCommitBackup) + u"/export_geaendert.csv"_s), "beiseite");
    Write(dir.filePath(u"frueher/2026-12-09_03-00-00/export_neu.csv"_s), "frueher");

    QByteArray journal(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    if (data[0] == 1) {
        journal.prepend("Tabulonconverter Exportabschluss 1\n");
    } else if (data[0] != 0) {
        journal.prepend("Tabulonconverter Exportabschluss 2\n");
    }
    const QString journalPath = dir.filePath(QString::fromUtf16(kCommitJournal));
    Write(journalPath, journal);
    bool failed = false;
    try {
        (void)RecoverExportFolder(folder);
    } catch (const Error&) {
        failed = true;
    }
    if (top.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) !=
        QStringList{u"draussen.txt"_s, u"import"_s}) {
        Fail("something outside the folder was made or removed");
    }
    QFile sentinel(top.filePath(u"draussen.txt"_s));
    if (!sentinel.open(QIODevice::ReadOnly) || sentinel.readAll() != outside) {
        Fail("a file outside the folder was changed");
    }
    if (!failed && QFile::exists(journalPath)) {
        Fail("the journal stays");
    }
    if (!failed && (QFile::exists(dir.filePath(u"export_neu.csv.Ab3dE9.tmp"_s)) ||
                    QFile::exists(dir.filePath(u"exportstand.tabulon.Qw3Er5.tmp"_s)))) {
        Fail("a temporary file stays");
    }
    if (!failed && QFileInfo::exists(dir.filePath(QString::fromUtf16(kCommitBackup)))) {
        Fail("what was moved aside stays");
    }
    return 0;
}
