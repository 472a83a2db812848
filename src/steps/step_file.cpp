/*
 * Translates between the text of a saved-steps file and lists of words. ReadStepFile loads the
 * bytes, ParseStepFile cuts them into numbered lines, and each line is split into words; StepLine
 * goes the other way and quotes what a plain word could not carry. What the words mean is not
 * looked at here. The first bad line throws, so a caller gets all lines or none.
 */
#include "steps/step_file.h"

#include "model/encodings.h"
#include "model/error.h"
#include "model/system_errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// Longer than any line of options, and a file of them is small: a longer
// line or a bigger file is no file of steps.
constexpr qsizetype kMaxLine = 64 * 1024;
// Counted in bytes; a file of exactly 4194304 bytes is still read.
constexpr qint64 kMaxFile = 4 * 1024 * 1024;

// Works on the text of the path alone, so the file need not exist: "daten/a.schritte" gives
// "a.schritte".
QString ShownName(const QString& name)
{
    return QFileInfo(name).fileName();
}

// The words of one line; nothing when a quote is not closed.
std::optional<QStringList> Words(QStringView line)
{
    // A quote opens a quoted word only at the word's start; in a"b it is an ordinary character.
    // Inside quotes a doubled quote stands for one, so "Preis ""neu""" is read as the single word
    // Preis "neu".
    QStringList words;
    qsizetype i = 0;
    while (true) {
        while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) {
            ++i;
        }
        // Tested after the blanks are skipped, so blanks at the end add no empty word.
        if (i == line.size()) {
            return words;
        }
        QString word;
        if (line[i] == u'"') {
            ++i;
            while (true) {
                if (i == line.size()) {
                    return std::nullopt;
                }
                if (line[i] == u'"') {
                    // The size is checked before looking ahead, since the closing quote may be the
                    // last character.
                    if (i + 1 < line.size() && line[i + 1] == u'"') {
                        word += u'"';
                        i += 2;
                        continue;
                    }
                    // The closing quote ends the word even without a blank after it: "a"b gives
                    // the two words a and b.
                    ++i;
                    break;
                }
                word += line[i++];
            }
        } else {
            while (i < line.size() && line[i] != u' ' && line[i] != u'\t') {
                word += line[i++];
            }
        }
        // Appended even when empty, because "" is how an empty value is written.
        words += word;
    }
}

} // namespace

QString StepLineMessage(const QString& name, int line, const QString& text)
{
    return u"Arbeitsschritte %1, Zeile %2: %3"_s.arg(ShownName(name)).arg(line).arg(text);
}

std::vector<StepFileLine> ParseStepFile(std::string_view bytes, const QString& name)
{
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    std::vector<StepFileLine> lines;
    int number = 0;
    while (!bytes.empty()) {
        // Counted before anything is skipped, so blank lines and comments count too and the number
        // matches the one an editor shows.
        ++number;
        const std::size_t end = bytes.find('\n');
        std::string_view raw = bytes.substr(0, end);
        // Without a further line feed the rest of the bytes is the last line, and emptying the
        // view ends the loop. A line feed at the end of the file starts no extra line.
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (raw.ends_with('\r')) {
            raw.remove_suffix(1);
        }
        // Measures bytes of UTF-8, not characters, and applies to comment lines as well.
        if (raw.size() > static_cast<std::size_t>(kMaxLine)) {
            throw Error(StepLineMessage(name, number, u"Die Zeile ist zu lang."_s));
        }
        if (raw.find('\0') != std::string_view::npos) {
            throw Error(StepLineMessage(name, number, u"Die Zeile enthält Nullbytes."_s));
        }
        // Checked before decoding, because fromUtf8 would quietly put replacement characters in
        // place of bad bytes.
        if (ValidUtf8Prefix(raw) != raw.size()) {
            throw Error(StepLineMessage(name, number, u"Die Zeile ist kein UTF-8-Text."_s));
        }
        const QString text =
            QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())).trimmed();
        // The text is trimmed already, so an indented # starts a comment too. A # further along
        // the line belongs to its word.
        if (text.isEmpty() || text.startsWith(u'#')) {
            continue;
        }
        std::optional<QStringList> words = Words(text);
        if (!words) {
            throw Error(
                StepLineMessage(name, number, u"Ein Anführungszeichen wird nicht geschlossen."_s));
        }
        // At least one word is present here, since the text was not empty.
        lines.push_back({number, std::move(*words)});
    }
    return lines;
}

std::vector<StepFileLine> ReadStepFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw CannotOpenFileError(path, FileErrorText(file));
    }
    // Asked before readAll, so that an oversized file is never loaded into memory.
    if (file.size() > kMaxFile) {
        throw Error(u"Arbeitsschritte %1: Die Datei ist zu groß für Arbeitsschritte."_s.arg(
            ShownName(path)));
    }
    const QByteArray bytes = file.readAll();
    // The parser gets a view into `bytes`, which lives until the call returns; the lines it
    // returns hold strings of their own.
    return ParseStepFile({bytes.constData(), static_cast<std::size_t>(bytes.size())}, path);
}

QString StepLine(const QStringList& words)
{
    // An empty word needs quotes, or it would vanish on reading, and a leading # would turn the
    // line into a comment. {"--blatt", "Preise A", ""} becomes --blatt "Preise A" "".
    QStringList written;
    for (const QString& word : words) {
        // Spaces of any kind, quotes and characters that show nothing (a
        // byte-order mark) stay inside quotes, where a read keeps them.
        const bool plain =
            !word.isEmpty() && !word.startsWith(u'#') && std::ranges::none_of(word, [](QChar ch) {
                return ch == u'"' || ch.isSpace() || !ch.isPrint();
            });
        // Quotes are doubled on a copy, since replace changes the string it is called on: 5" is
        // written as "5""".
        written += plain ? word : u'"' + QString(word).replace(u"\""_s, u"\"\""_s) + u'"';
    }
    return written.join(u' ');
}

} // namespace tabulon
