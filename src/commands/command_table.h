#pragma once

#include "columns/column_tools.h"
#include "columns/tag_generator.h"
#include "model/progress.h"
#include "shop/column_roles.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <span>
#include <utility>

namespace tabulon {

class Grid;

// The one description of the fields and commands that the window and the
// batch program share. The window makes a field of each Field and a button
// of each Command and runs the command's `change` or `filter` on its tables;
// the batch makes an option of each and runs the same functions. A new
// field or command is one entry here plus its core function.

enum class FieldId {
    BuyButton,
    NameColumn,
    TagMin,
    TagMax,
    CategoryColumn,
    CategorySeparator,
    Category,
    NewName,
    SplitLines,
    KeyColumn,
    ImageColumn,
    ImageAddress,
    PriceColumn,
    PriceDivisor,
    PriceMarkup,
    PriceRounding,
    CloneColumn,
    Start,
    End,
    GroupColumn, // the last
};
inline constexpr int kFieldCount = static_cast<int>(FieldId::GroupColumn) + 1;

// A field of the window that commands read: an edit field there, an option
// with one value in the batch.
struct Field {
    FieldId id{};
    const char* windowName = nullptr; // the edit field, "Edit4"
    QString option{};                 // "--kategorie-spalte"
    QString valueName{};              // "N" or "TEXT", in the usage
    QString defaultText{};            // the text at start
    QString label{};                  // the field's name for screen readers: "Kategorie-Spalte"
    QString usage{};                  // what it is, in the usage
    // It names a column of the loaded data by its number; saved steps
    // record that column's header beside the number.
    bool column = false;
    // The values it may hold, when it is a choice ("runden auf"): the
    // window lists `choiceCaptions` and the field holds the value of the
    // one chosen.
    QStringList choices{};
    QStringList choiceCaptions{};
    // Shown in the empty field of the window: what to type.
    QString placeholder{};
};

[[nodiscard]] std::span<const Field> Fields();
[[nodiscard]] const Field& FieldOf(FieldId id);

// The current text of every field, each at its default to begin with.
class FieldTexts {
public:
    FieldTexts();
    [[nodiscard]] const QString& operator[](FieldId id) const
    {
        return m_texts[static_cast<std::size_t>(id)];
    }
    void Set(FieldId id, QString text) { m_texts[static_cast<std::size_t>(id)] = std::move(text); }

private:
    std::array<QString, kFieldCount> m_texts;
};

enum class CommandId {
    AddShopLinks,
    ConvertCategories,
    AddCategory,
    ReplaceCategory,
    CleanImages,
    AddImageAddress,
    CleanPrices,
    ConvertPrices,
    Clone,
    Tag,
    DeleteColumns,
    FilterRows,
    FilterByValue,
    SetRole,
    Variants,
    MapCategories,
};

// What a command does to the tables, which tells the window what to show
// afterwards.
enum class Effect {
    Cells,          // texts of existing cells of the loaded data
    Columns,        // new columns at the end of the loaded data
    FittedColumns,  // new columns at the end, after which the widths are fitted
    RemovedColumns, // columns of the loaded data removed
    Filter,         // a new filtered table made from the loaded data
    Roles,          // no table: the role a column has in the export
    Rows,           // the rows of the loaded data made anew (columns may be appended)
};

// Where the window takes a command's own values from.
enum class Marked {
    Nothing,
    Columns, // the marked columns, "L-R"
    Cell,    // the current cell: its column and its text (--rolle: the column
             // and the role the roles dialog gave it)
    List,    // the item chosen in the command's list beside its button
    Dialog,  // what the user chose in the command's dialog
};

// What a command runs with.
struct CommandInput {
    const FieldTexts& fields;
    // The command's own values: the columns "L-R" to delete, the column and
    // the text to filter by. The window takes them from the marked cells.
    QStringList values;
    TickSource ticks;
    Progress progress;
    // Where a command tells what it found besides its changes; may be null.
    ColumnOutcome* outcome = nullptr;
    // The roles of the loaded data's columns, for a command that works by
    // them ("Varianten"); null: the roles its headers give.
    const ColumnRoles* roles = nullptr;
    // What the last "Kategorien zuordnen" left without an entry; null before
    // the first.
    const UnmappedCategories* unmapped = nullptr;
};

struct Command {
    CommandId id{};
    const char* windowName = nullptr; // the button, "Button3"; null: reached from a menu only
    QString option{};                 // "--konvertiere"
    QString valueNames{};             // the option's own values, "L[-R]"; empty: none
    QString caption{};                // the button's text, "Clean"
    QString title{};                  // the command's name for people: "Clean Preisspalte"
    QString usage{};                  // more about it in the usage; may be empty
    std::vector<FieldId> reads{};
    Effect effect{};
    // How many columns it appends at the end of the loaded data; where that
    // depends on its own values, `appendsFor` tells.
    int appends = 0;
    int (*appendsFor)(const QStringList& values) = nullptr;
    Marked marked{};
    // The values of a Marked::List command and the list's captions of them.
    QStringList choices{};
    QStringList choiceCaptions{};
    // A command whose own values are a list of entries ("Kategorien
    // zuordnen": supplier and shop path by turns) takes them from the lines
    // of this option before its own, each with `entryValueNames` values;
    // saved steps write them so, one entry a line.
    QString entryOption{};
    QString entryValueNames{};
    QString entryUsage{};
    QString notice{}; // shown when it completes; may be empty
    // A column command changes `table` and answers false when cancelled; a
    // filter reads `loaded`, makes `filtered` and answers the rows found, or
    // nothing when cancelled. Exactly one of the two is set.
    bool (*change)(Grid& table, const CommandInput& input) = nullptr;
    std::optional<int> (*filter)(const Grid& loaded, Grid& filtered,
                                 const CommandInput& input) = nullptr;
    // The window's title then tells the rows found, as after a load.
    bool titleCountsFound = false;
    // What its report counts of the cells it changed: "Preis", "Preise";
    // empty: "Zelle", "Zellen".
    QString unit{};
    QString units{};
    // Why a command that changed no cell changed none, from the table as it
    // found it and the column it looked at ("Spalte "Bilder" enthält keine
    // Preise"); null: the column's cells were already as the command makes
    // them.
    QString (*unchanged)(const Grid& table, int column, const FieldTexts& fields) = nullptr;
};

[[nodiscard]] std::span<const Command> Commands();
[[nodiscard]] const Command& CommandOf(CommandId id);
// The columns `command` appends when it runs with its own `values`.
[[nodiscard]] int AppendedColumns(const Command& command, const QStringList& values);

// The values of DeleteColumns for the columns left to right, and back:
// "L" or "L-R" read as written (R may stand before L); throws the integer
// message for a part that is no number (nothing from TryParseColumnRange).
[[nodiscard]] QString ColumnRangeText(int left, int right);
[[nodiscard]] std::pair<int, int> ParseColumnRange(const QString& text);
[[nodiscard]] std::optional<std::pair<int, int>> TryParseColumnRange(const QString& text);

} // namespace tabulon
