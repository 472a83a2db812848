#pragma once

#include "steps/command_line.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

namespace tabulon {

enum class SettingId {
    Utf8,
    Ansi,
    Sheet,
    Entry,
    Folder,
    Split,
    ExportFiltered,
    ExportFor,
    OnlyChanges,
    OnlyMapped,
    KeyColumn,
    RemoveLimit,
    AllowLetterChanges,
    Check,
    Random,
    MappingFile,
    StepFile // the last
};
inline constexpr std::size_t kSettingCount = static_cast<std::size_t>(SettingId::StepFile) + 1;

// What saved steps record of the settings: how the load read the file, the
// first tick of "Tagge Daten" when it drew tags, and the export as last done.
struct RecordedSettings {
    ReadAs readAs = ReadAs::Automatic;
    // The sheet and the file of an archive the user chose.
    FeedChoice choice;
    std::optional<quint32> firstTick;
    ExportSettings exportSettings;
};

// A setting of the load or the export: what the window has as a radio
// button, a check box, a list or a menu item, and the batch as an option.
// The settings stand beside the fields and commands of the command table:
// a new setting is one entry here (and the place of its control in the
// window, which makes, reads and restores it from the entry).
struct Setting {
    SettingId id;
    // The window's control that holds it (its object name) and its caption;
    // none where only the batch has it.
    const char* windowName = nullptr;
    QString caption{};
    // What the control is: a tick (a check box, or a radio button of a
    // group where one is ticked; ticked means the option is given), a list
    // of `choices` (the option's values) shown by their `choiceCaptions`, or
    // none (a menu item that runs, an option of the batch alone).
    enum class Control { None, CheckBox, RadioButton, List };
    Control control = Control::None;
    QStringList choices{};
    QStringList choiceCaptions{};
    // The batch's option; none where a field's option sets it ("--teilen N"
    // ticks "teile die Daten bei:").
    QString option{};
    // The field whose option sets it, where it has none of its own.
    std::optional<FieldId> field{};
    QString valueNames{};
    QString usage{};
    // Whether it may stand in a file of saved steps.
    bool inStepFile = false;
    // Takes the option's values into `line`; throws the message when they
    // are wrong. A tick ticked is the option given without values, a list
    // the option with the value chosen.
    void (*apply)(CommandLine& line, const QStringList& values) = nullptr;
    // For a setting with a control: the option's values as `line` holds
    // them (none for a tick), or nothing when `line` does not give it.
    std::optional<QStringList> (*given)(const CommandLine& line) = nullptr;
    // Where saved steps write it: not at all, with the load (before the
    // steps) or with the export (after them).
    enum class Saved { Never, WithLoad, WithExport };
    Saved saved = Saved::Never;
    // The values of the line saved steps write for it (for a setting they
    // save), after its option (or its field's); nothing when they write none.
    std::optional<QStringList> (*record)(const RecordedSettings& recorded) = nullptr;
};

// Every setting, in the order of --help and of the saved steps' lines.
[[nodiscard]] const std::vector<Setting>& Settings();
[[nodiscard]] const Setting& SettingOf(SettingId id);

// The export `settings` ask for, in words, as the list before saving steps
// and the batch name it: "WooCommerce-Importer, nur Änderungen, Prüfen,
// alle Daten".
[[nodiscard]] QString ExportSummary(const ExportSettings& settings);

// What the window and the batch tell when a file of steps holds nothing of
// the export: the export `used` then.
[[nodiscard]] QString SilentStepsNotice(const ExportSettings& used);

// The lines saved steps write for the settings saved `where`.
[[nodiscard]] QList<QStringList> RecordSettings(Setting::Saved where,
                                                const RecordedSettings& recorded);

} // namespace tabulon
