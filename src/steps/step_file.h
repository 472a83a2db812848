#pragma once

#include <QString>
#include <QStringList>

#include <string_view>
#include <vector>

namespace tabulon {

// A file of saved steps ("Arbeitsschritte", *.schritte): UTF-8 text, one
// option of the batch program a line with its values, in the order the
// steps ran. Words are parted by spaces; a word in double quotes may hold
// spaces, and "" stands for one quote in it. A line that starts with "#"
// is a comment, an empty line is nothing.

// One line that holds an option: its number in the file (from 1) and its
// words, the option first.
struct StepFileLine {
    int number = 0;
    QStringList words;
};

// The lines of the file at `path`. Throws the German message, naming the
// file and the line, for a file that cannot be read, that is not UTF-8 or
// holds NUL bytes, a line that is too long or whose quote is not closed.
[[nodiscard]] std::vector<StepFileLine> ReadStepFile(const QString& path);
// The same for the bytes of such a file; `name` stands for it in messages.
[[nodiscard]] std::vector<StepFileLine> ParseStepFile(std::string_view bytes, const QString& name);

// The line that ParseStepFile reads back as `words`.
[[nodiscard]] QString StepLine(const QStringList& words);

// "Arbeitsschritte NAME, Zeile N: TEXT", the message of a refused line.
[[nodiscard]] QString StepLineMessage(const QString& name, int line, const QString& text);

} // namespace tabulon
