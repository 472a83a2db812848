#pragma once

#include "columns/tag_generator.h"
#include "commands/command_table.h"
#include "model/grid.h"
#include "model/progress.h"
#include "session/session.h"
#include "steps/command_line.h"
#include "steps/export_settings.h"
#include "steps/settings_table.h"
#include "ui/background_runs.h"
#include "ui/category_mapping_dialog.h"
#include "ui/export_flow.h"
#include "ui/findings_dialog.h"
#include "ui/fit_column_widths.h"
#include "ui/help_windows.h"
#include "ui/message_boxes.h"
#include "ui/roles_dialog.h"
#include "ui/save_steps_flow.h"
#include "ui/shown_session.h"
#include "ui/undo_history.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressDialog;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace tabulon {

class CategoryPanel;
class GridView;

// The program's one window, Form1. It shows a Session (both tables, the
// steps since the load) and holds every setting.
// Each control runs the handler named after it ("Konvertiere", Button3, runs
// Button3Click); a handler reads its fields, calls the core and shows the
// outcome.
class TForm1 final : public QMainWindow {
    Q_OBJECT
public:
    struct Options {
        // The program's folder; empty: the folder of the running program.
        QString appDir;
        // The user's documents folder, for the export folder of a program
        // that cannot write beside itself; empty: the system's.
        QString documentsDir;
        // Where notices and errors go; null: real modal boxes.
        MessageBoxes* boxes = nullptr;
        // The file dialog of "Laden"; empty: the real one. Answers the chosen
        // path, or nothing when cancelled.
        std::function<QString(QWidget* parent)> chooseFile;
        // The list a user chooses one item of (a sheet of a workbook, a file
        // of a ZIP archive); empty: the real one. Answers the item, or
        // nothing when cancelled.
        std::function<QString(QWidget* parent, const QString& title, const QString& text,
                              const QStringList& items)>
            chooseItem;
        // The clock behind the tag lengths; empty: the real one.
        TickSource ticks;
        // Long commands show their progress dialog after this long.
        int progressAfterMs = 500;
        // Told of each progress dialog before its work starts (for tests).
        std::function<void(QProgressDialog*)> progressShown;
        // "Arbeitsschritte speichern": shows the steps that will be saved and
        // those that cannot be, and answers whether to go on; empty: the
        // real dialog.
        std::function<bool(QWidget* parent, const QStringList& saved, const QStringList& notSaved)>
            confirmSteps;
        // The file dialogs of saving and applying steps; empty: the real ones.
        // Answer the chosen path, or nothing when cancelled.
        std::function<QString(QWidget* parent, const QString& suggested)> chooseStepsToSave;
        std::function<QString(QWidget* parent)> chooseStepsToApply;
        // Before an export for WooCommerce: shows the roles of the columns
        // and answers them, maybe changed, or nothing to cancel the export;
        // empty: the real dialog.
        ConfirmRoles confirmRoles;
        // "Exportordner wählen" and "Anderen Ordner wählen": answers the
        // folder chosen, starting at `current`, or nothing when cancelled;
        // empty: the real folder dialog.
        std::function<QString(QWidget* parent, const QString& current)> chooseExportFolder;
        // "Kategorien zuordnen": answers the entries to apply, or nothing
        // when cancelled; empty: the real dialog.
        ChooseMapping chooseMapping;
    };

    explicit TForm1(Options options);
    TForm1() : TForm1(Options{}) {}
    ~TForm1() override;

    // The tables of the session the window shows, and what is shown of each:
    // current cell, selection, widths.
    [[nodiscard]] const Grid& StringGrid1() const noexcept { return m_session.loaded; }
    [[nodiscard]] const Grid& StringGrid2() const noexcept { return m_session.filtered; }
    [[nodiscard]] GridViewState& StringGrid1View() noexcept;
    [[nodiscard]] GridViewState& StringGrid2View() noexcept;
    [[nodiscard]] const QString& AppDir() const noexcept { return m_appDir; }
    // Where the exports go (made at start-up).
    [[nodiscard]] const QString& ExportFolder() const noexcept { return m_exportFolder; }
    // The hidden fields of the load: the separator and the column count.
    [[nodiscard]] const QString& Edit1() const noexcept { return m_session.separator; }
    [[nodiscard]] const QString& Edit2() const noexcept { return m_session.columnCount; }

    // Sets the window title to the status title of StringGrid1.
    void UpdateStatusTitle();

    // The one place a command starts and ends: a failure ends the command
    // where it stands and is shown in the error box; the window stays
    // usable. While a command runs, no other one starts.
    void RunCommand(const std::function<void()>& command);

    // The handlers of the controls.
    void Button1Click();              // "Laden"
    void Button2Click();              // "DB erweitern"
    void Button3Click();              // "Konvertiere"
    void Button7Click();              // "Tagge Daten"
    void Button8Click();              // "markierte Spalte löschen"
    void Button9Click();              // "Spalte hinzufügen"
    void Button10Click();             // "Clean" (image column)
    void Button12Click();             // "Clean" (price column)
    void Button13Click();             // "Clonen"
    void Button14Click();             // "Filter"
    void Button15Click();             // "austauschen"
    void Button16Click();             // "Prüfen"
    void Button17Click();             // "Bildadresse davor"
    void Button18Click();             // "Preis umrechnen"
    void Button19Click();             // "Varianten"
    void Button20Click();             // "Kategorien zuordnen …"
    void ExportordnerWaehlen1Click(); // "Datei" > "Exportordner wählen …"
    // "Spalte verwenden als" (popup menu and "Bearbeiten"): the number of
    // the marked column into column field `id`.
    void SpalteVerwendenAls1Click(FieldId id);
    // "Spalte verwenden als" > "Attribut (Filter im Shop)": the marked
    // column becomes an attribute of the export, a step as in the roles
    // dialog.
    void AlsAttribut1Click();
    // The label beside a column field ("= Preis", "keine Spalte").
    [[nodiscard]] QLabel* ColumnNameOf(FieldId id) const
    {
        return m_columnNames[static_cast<std::size_t>(id)];
    }
    void alleDaten1Click();
    void gefilterteDaten1Click();
    void abellespeichern1Click();
    void markierteSpalteentfernen1Click();
    void nachmarkierterZelle1Click();
    void zurcksetzenOriginal1Click();
    void Beenden1Click();
    // "Datei" > "Arbeitsschritte speichern …" and "Arbeitsschritte anwenden …".
    void ArbeitsschritteSpeichern1Click();
    void ArbeitsschritteAnwenden1Click();
    // "Hilfe" > "Anleitung" (F1) and "Über Tabulonconverter": windows of their
    // own beside the main window, one of each.
    void Anleitung1Click();
    void UeberTabulonconverter1Click();
    [[nodiscard]] GuideWindow* Guide() const { return m_guide; }
    // Applies the saved steps of `path` to the loaded data, as the menu item
    // does after its dialog: all or nothing, one step of the history.
    void ApplySteps(const QString& path);

    // Runs a command of the shared table for its handler: with the fields'
    // texts and, where it asks for them, the marked cells. Nothing when
    // cancelled; the rows a filter found.
    // `given`: the command's own values instead of the marked cells'.
    std::optional<int> ClickCommand(CommandId id, const QStringList* given = nullptr);

    // "Bearbeiten" > "Rückgängig" and "Wiederholen": every change of the two
    // tables (a load, a column command, a filter and its reset, an edit in
    // place) is one step; undo brings back the tables, their widths, current
    // cells and selections, the title and the page in front as they were.
    void Undo();
    void Redo();

    // The importer chosen under "Export für:".
    [[nodiscard]] Importer ExportFor() const;
    // The export as the controls stand, as saved steps keep it: the table
    // the last export took ("alle Daten" before the first).
    [[nodiscard]] ExportSettings ExportShown() const;
    // The list of what "Prüfen" found last, while it is open.
    [[nodiscard]] FindingsDialog* Findings() const { return m_findings; }

    // Loads a product list as "Laden" does after its dialog; a file dropped
    // onto the window comes this way too.
    void LoadFile(const QString& path);
    // Loads a dropped file, or one handed over by "Öffnen mit": "Laden"'s
    // load as one command, its failure in the error box.
    void OpenFile(const QString& path);
    // The program's arguments, the program first: the file named there is
    // opened (the desktop's "Öffnen mit" names it so).
    void OpenArguments(const QStringList& arguments);

protected:
    // Enter on a focused button clicks it, as Space does (and as on Windows).
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate();
    void BuildMenus();
    QWidget* BuildPanel2();
    void BuildLadenPanel(CategoryPanel* panel);
    void BuildGestaltungPanel(CategoryPanel* panel);
    void BuildKategorienPanel(CategoryPanel* panel);
    void BuildTabellePanel(CategoryPanel* panel);
    void BuildPopupMenu();
    // Connects a button or menu item to its handler, run as a command.
    void Wire(QPushButton* button, void (TForm1::*handler)());
    void Wire(QAction* action, void (TForm1::*handler)());
    // The edit field of `id`, placed in `parent` with its text at start.
    QLineEdit* MakeField(QWidget* parent, FieldId id, int x, int y, int width, int height);
    // The button of command `id`, placed in `parent` and wired to `handler`.
    // The list of a field that is a choice ("runden auf").
    QComboBox* MakeChoice(QWidget* parent, FieldId id, int x, int y, int width, int height);
    // The list beside the button of a command whose own value is chosen
    // from it (Marked::List: "als Varianten", "zusammenfassen").
    QComboBox* MakeCommandList(QWidget* parent, CommandId id, int x, int y, int width, int height);
    // The control of setting `id` as the settings table describes it,
    // placed in `parent`.
    QWidget* MakeSetting(QWidget* parent, SettingId id, int x, int y, int width, int height);
    // The settings as the controls hold them, as the batch's options would
    // give them.
    [[nodiscard]] CommandLine SettingsChosen() const;
    // The export's controls as `line` (a file of steps) gives them; a
    // setting it does not give stays as it is.
    void ShowExportSettings(const CommandLine& line);
    // The label beside column field `id` that shows the header its number
    // names now ("= Preis"), or "keine Spalte" in red.
    QLabel* MakeColumnName(QWidget* parent, FieldId id, int x, int y, int width);
    void ShowColumnName(FieldId id);
    void ShowColumnNames();
    // "Spalte verwenden als": one item per column field.
    QMenu* ColumnUseMenu();
    // A button widened to its text grows to the right, or to the left when
    // it stands `alignRight` at the panel's right edge.
    QPushButton* MakeButton(QWidget* parent, CommandId id, void (TForm1::*handler)(), int x, int y,
                            int width, int height, bool alignRight = false);
    [[nodiscard]] FieldTexts FieldValues() const;
    // The text of one field: an edit field's, or the value of the item
    // chosen in a list ("runden auf").
    [[nodiscard]] QString FieldText(FieldId id) const;
    void SetField(FieldId id, const QString& text);

    // How a piece of work changes a table of the session: not at all, as a
    // change of the table shown (a command), or as a new table (a load, a
    // filter, a file of steps).
    enum class Change { None, Cells, NewTable };
    struct Changes {
        Change loaded = Change::None;
        Change filtered = Change::None;
        // The widths of the loaded data are fitted (those of a new filtered
        // table always are).
        bool fitLoaded = false;
    };
    // The way long work reaches the session: `work` runs on a copy of it and
    // of what is shown of it, on a thread of its own, with the progress
    // dialog (`label`) once it takes long; there the widths of the tables it
    // changed are fitted. The copy becomes the session shown only when the
    // work completes, as one step of the history named `step` (Commit).
    // False when cancelled (or the work answers false): the session stays as
    // it was.
    bool RunOnCopy(const QString& label, const QString& step, Changes changes,
                   const std::function<bool(Session&, WindowView&, const Progress&)>& work);
    // The session as the window shows it now, its title and page included.
    [[nodiscard]] ShownSession SessionShown() const;
    // The one writer of the session: `next`, a changed copy of the session
    // shown (`before`), becomes the session shown, its tables changed as
    // `changes` says, as one step of the history named `step`.
    void Commit(const QString& step, ShownSession before, ShownSession next, Changes changes);
    // Makes `next` the session shown, its tables changed as `changes` says:
    // a commit, an undo, a redo.
    void ShowSession(ShownSession next, Changes changes);
    // An edit in place of the cell (col, row) of the table `which`: one step.
    void EditCell(Table which, int col, int row, const QString& text);
    // Exports the table `which` as the menu items of "Speichern" do; for
    // WooCommerce after the roles dialog and the check, which stops it on an
    // error.
    void ExportGrid(Table which);
    // The underlined letter of every command's button.
    void GiveMnemonics();
    // The export into the export folder; where that folder refuses the
    // files, the user may choose another one and export there. False when
    // it was not written.
    bool RunExportOffering(const Grid& table, const ExportSettings& settings);
    // The roles dialog gave the columns of the table `which` `chosen`: kept
    // as the user's choices, a step of the history and of the saved steps.
    void KeepChosenRoles(Table which, const ColumnRoles& chosen);
    // "Prüfen" of the table `which` with the progress dialog; nothing when
    // cancelled.
    std::optional<std::vector<Finding>> CheckShown(Table which);
    // The list of what "Prüfen" found in the table `which`, or a notice that
    // it found nothing.
    void ShowFindings(Table which, std::vector<Finding> findings);

    std::unique_ptr<ModalMessageBoxes> m_ownBoxes;
    MessageBoxes* m_boxes = nullptr;
    std::function<QString(QWidget*)> m_chooseFile;
    std::function<QString(QWidget*, const QString&, const QString&, const QStringList&)>
        m_chooseItem;
    TickSource m_ticks;
    BackgroundRuns m_runs;
    ExportFlow m_export{m_runs, *m_boxes};
    QString m_appDir;
    QString m_documentsDir;
    // Where "Laden" was last in this run (at first the documents folder),
    // and where steps were last saved or applied.
    QString m_feedFolder;
    QString m_stepsFolder;
    QString m_exportFolder;
    bool m_commandRunning = false;
    QAction* m_rueckgaengig1 = nullptr;
    QAction* m_wiederholen1 = nullptr;
    std::unique_ptr<UndoHistory> m_history; // made once the views are
    // The table last exported: saved steps take it.
    Table m_lastExported = Table::Loaded;
    SaveStepsFlow m_saveSteps;
    std::function<QString(QWidget*)> m_chooseStepsToApply;

    // What the window shows; the views read it, so the destructor removes
    // them first. Only ShowSession writes it.
    Session m_session;
    // The widths last fitted in StringGrid1: a command that adds a column
    // measures that column only.
    WidthCache m_widths1;
    QTabWidget* m_pageControl1 = nullptr;
    GridView* m_gridView1 = nullptr;
    GridView* m_gridView2 = nullptr;
    std::array<QLineEdit*, kFieldCount> m_fields{};       // null for a choice
    std::array<QComboBox*, kFieldCount> m_choiceFields{}; // a choice's list
    std::array<QLabel*, kFieldCount> m_columnNames{};     // beside a column field
    std::map<CommandId, QComboBox*> m_commandLists;       // of Marked::List commands
    QMenu* m_spalteVerwendenAls1 = nullptr;
    // The control of each setting the window has (RadioButton1, CheckBox1,
    // ComboBox1 ...); null for the others.
    std::array<QWidget*, kSettingCount> m_settings{};
    ConfirmRoles m_confirmRoles;
    ChooseMapping m_chooseMapping;
    std::function<QString(QWidget*, const QString&)> m_chooseExportFolder;
    // The entries last chosen in "Kategorien zuordnen" (kept through undo,
    // so that the dialog opens as it was left) and where its files were.
    std::vector<CategoryMapping::Entry> m_mappingEntries;
    QString m_mappingFolder;
    QPointer<FindingsDialog> m_findings;
    QPointer<GuideWindow> m_guide;
    QPointer<AboutDialog> m_about;
    QMenu* m_popupMenu1 = nullptr;
};

} // namespace tabulon
