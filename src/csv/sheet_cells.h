#pragma once

#include <QStringView>

#include <string>
#include <string_view>

namespace tabulon {

// The texts of a workbook's cells as a spreadsheet program shows them, for
// a table that goes to a shop: numbers with a dot and no thousands
// separator, dates and times in German, booleans as German Excel writes
// them.

// A number as stored in a workbook ("12.499999999999998", "4006381333931",
// "1E-3"): an integer as it stands, anything else to the 15 significant
// digits a spreadsheet keeps, without trailing zeros and without an
// exponent between 1E-20 and 1E+21 ("12.5", "0.001"). A text that is no
// number stays as it is.
[[nodiscard]] std::string NumberText(std::string_view stored);

// What a cell's number format makes of its number.
struct DateShape {
    bool date = false;    // day, month or year
    bool time = false;    // hours or minutes
    bool seconds = false; // seconds shown
    // An elapsed time ("[h]:mm", "[mm]:ss", "[ss]"): the unit in brackets
    // ('h', 'm' or 's') counts on past its day, hour or minute; 0 for a
    // time of day.
    char elapsed = 0;
    [[nodiscard]] bool any() const noexcept { return date || time; }
};

// The shape of an Excel number format: one of the built-in ones by its
// number, or a format code ("dd/mm/yyyy", "[$-407]TT.MM.JJJJ", "h:mm:ss").
// Quoted text, escaped characters and colours do not count; elapsed times
// ("[h]:mm") do.
[[nodiscard]] DateShape BuiltInDateShape(int formatId) noexcept;
[[nodiscard]] DateShape FormatCodeDateShape(QStringView code);

// A serial date of a workbook (days since 1900, Excel's leap day 29.02.1900
// included, or since 1904) as "TT.MM.JJJJ", "TT.MM.JJJJ HH:MM" or "HH:MM"
// as `shape` asks; an elapsed time as its whole count of the bracketed unit
// ("255:10:05" for 10.632 days in "[h]:mm:ss", "61:12" for 3,672 seconds in
// "[mm]:ss"); the number's own text where no date can stand for it.
[[nodiscard]] std::string SerialDateText(std::string_view stored, bool date1904, DateShape shape);

// An ISO 8601 date ("2024-03-01", "2024-03-01T10:30:00.000"), as a
// workbook's date cell or an OpenDocument date value holds it, as
// "TT.MM.JJJJ" (with " HH:MM" when it has a time of day); an OpenDocument
// time value ("PT10H30M00S") as "HH:MM" or "HH:MM:SS". The text as it
// stands when it is no such value.
[[nodiscard]] std::string IsoDateText(std::string_view iso);
[[nodiscard]] std::string DurationText(std::string_view iso);

// Text of an Excel workbook as UTF-8, its escapes for characters that XML
// cannot hold ("_x000D_" for a carriage return, "_x005F_" for "_") undone.
void AppendWorkbookText(QStringView text, std::string& out);

} // namespace tabulon
