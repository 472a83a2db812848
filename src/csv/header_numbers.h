#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace tabulon {

class Grid;

// The load gives each header cell its column number, " (n)", so that the
// fields of the window can be read off the header strip; a step records a
// header without it. The two below are each other's inverse.

// `text` with the number of `column` appended: "Preis (3)"; into `out`, whose
// buffer is used again from header to header.
void NumberHeader(std::string_view text, int column, std::string& out);
[[nodiscard]] QString NumberedHeader(const QString& text, int column);

// The header of `table`'s column `column` without a trailing " (n)" the load
// appended; the header as it stands when it has none.
[[nodiscard]] QString RecordedHeader(const Grid& table, int column);

} // namespace tabulon
