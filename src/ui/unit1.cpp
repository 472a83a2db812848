/*
 * Sets up the main window and carries changes to the session from a copy into what is shown. A
 * command takes the current state with SessionShown, changes that copy and gives it to Commit,
 * which shows it through ShowSession and records the state before as one history step. RunOnCopy
 * does the same for long work, fitting column widths before the commit. Undo and Redo also end in
 * ShowSession, but swap states with the history instead of adding a step. RunCommand is the frame
 * around a command: it locks the controls, refuses a second command and turns failures into an
 * error box.
 */
#include "ui/unit1.h"

#include "session/export_folder.h"
#include "session/export_run.h"
#include "ui/grid_view.h"
#include "ui/program_paths.h"
#include "ui/window_font.h"
#include "ui/window_titles.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

constexpr int kClientWidth = 749;
constexpr int kClientHeight = 583;
constexpr int kMinWidth = 40;
// What "Laden" offers: every kind of file the load reads, by name; the load
// itself goes by content, so "Alle Dateien" finds a list named otherwise.
const QString kFeedFileFilter =
    u"Produktlisten (*.csv *.txt *.xlsx *.xlsm *.ods *.gz *.zip);;Alle Dateien (*)"_s;

// The first item is preselected and the list takes no typed text. On Cancel getItem still returns
// the preselected text, so only `ok` tells a choice from a cancel; the empty answer stands for the
// cancel.
QString ChooseFromList(QWidget* parent, const QString& title, const QString& text,
                       const QStringList& items)
{
    bool ok = false;
    const QString item = QInputDialog::getItem(parent, title, text, items, 0, false, &ok);
    return ok ? item : QString();
}

// Shows `window`, made by `make` the first time, in front.
template <class Window, class Make> void ShowOwnWindow(QPointer<Window>& window, Make&& make)
{
    // The QPointer turns null when the window is destroyed, so `make` runs again only then; a
    // window that is merely hidden is shown again as it was.
    if (!window) {
        window = make();
    }
    window->show();
    // show() does nothing for a window already visible, perhaps behind others; raising and
    // activating bring that one to the front.
    window->raise();
    window->activateWindow();
}

} // namespace

// Members are initialised in the order the class declares them, not in the order of this list.
// m_ownBoxes must stay declared before m_boxes, and both m_boxes and m_runs before m_export, which
// takes references to them. Message boxes given in the options are not owned and have to outlive
// their use here.
TForm1::TForm1(Options options)
    : m_ownBoxes(options.boxes != nullptr ? nullptr : std::make_unique<ModalMessageBoxes>()),
      m_boxes(options.boxes != nullptr ? options.boxes : m_ownBoxes.get()),
      // The file dialogs open where the user was last in this run.
      m_chooseFile(options.chooseFile
                       ? std::move(options.chooseFile)
                       : [this](QWidget* parent) {
                             // The folder is read when the dialog opens, not when the lambda is
                             // made: m_feedFolder is still empty here and gets its first value in
                             // FormCreate.
                             return QFileDialog::getOpenFileName(parent, u"Produktliste laden"_s,
                                                                 m_feedFolder, kFeedFileFilter);
                         }),
      m_chooseItem(options.chooseItem ? std::move(options.chooseItem) : ChooseFromList),
      m_ticks(options.ticks ? std::move(options.ticks) : SystemTicks()),
      m_runs(this, options.progressAfterMs, std::move(options.progressShown)),
      m_export(m_runs, *m_boxes), m_appDir(std::move(options.appDir)),
      m_documentsDir(std::move(options.documentsDir)),
      m_saveSteps(*m_boxes, std::move(options.confirmSteps), std::move(options.chooseStepsToSave)),
      m_chooseStepsToApply(options.chooseStepsToApply
                               ? std::move(options.chooseStepsToApply)
                               : [this](QWidget* parent) {
                                     return QFileDialog::getOpenFileName(
                                         parent, u"Arbeitsschritte anwenden"_s,
                                         m_stepsFolder.isEmpty() ? m_feedFolder : m_stepsFolder,
                                         u"Arbeitsschritte (*.schritte)"_s);
                                 }),
      m_confirmRoles(options.confirmRoles ? std::move(options.confirmRoles) : AskRoles),
      m_chooseMapping(options.chooseMapping ? std::move(options.chooseMapping) : AskMapping),
      m_chooseExportFolder(options.chooseExportFolder
                               ? std::move(options.chooseExportFolder)
                               : [](QWidget* parent, const QString& current) {
                                     return QFileDialog::getExistingDirectory(
                                         parent, u"Exportordner wählen"_s, current);
                                 })
{
    setObjectName(u"Form1"_s);
    setFont(WindowFont());
    setAcceptDrops(true);
    BuildMenus();
    setCentralWidget(BuildPanel2());
    // The history takes the two actions as plain pointers, which are null until the menus are
    // built, so this cannot move above BuildMenus.
    m_history = std::make_unique<UndoHistory>(m_rueckgaengig1, m_wiederholen1);
    BuildPopupMenu();
    // This covers the buttons that exist now; one added to the window later needs the event filter
    // installed on its own, or Enter will not click it.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->installEventFilter(this);
    }
    // What the last command did is told below the tables.
    statusBar()->setObjectName(u"StatusBar1"_s);
    // The 583 is the height between menu bar and status bar, so the height hints of both come on
    // top of it.
    resize(kClientWidth,
           kClientHeight + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    FormCreate();
    ShowColumnNames();
}

TForm1::~TForm1()
{
    // The views show the session, a member, which goes before the window's
    // child widgets would: the views go first, so that a window closed while
    // it is shown never paints a grid that is gone.
    delete takeCentralWidget();
}

// The order matters: the program's folder has to be settled before the export folder is derived
// from it, and that folder before the recovery looks into it.
void TForm1::FormCreate()
{
    setWindowTitle(TitleText());
    if (m_appDir.isEmpty()) {
        m_appDir = AppDirFromProgramPath(QCoreApplication::applicationFilePath());
    }
    m_exportFolder = MakeExportFolder(m_appDir, m_documentsDir);
    // Only the start folder of the file dialogs falls back to the system's documents here;
    // m_documentsDir itself stays empty.
    m_feedFolder = m_documentsDir.isEmpty()
                       ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                       : m_documentsDir;
    // What an export killed in its commit left there is undone or finished
    // now, and told once the window shows; what cannot be done yet the next
    // export does.
    if (const QString recovered = RecoverAtStart(m_exportFolder); !recovered.isEmpty()) {
        // A zero timer fires once the event loop runs, after the constructor has finished. With
        // `this` as its context it is dropped if the window is destroyed first.
        QTimer::singleShot(0, this, [this, recovered] { m_boxes->ShowNotice(this, recovered); });
    }
    // The roles follow the columns of the empty table too.
    m_session.steps.Start({}, ReadAs::Automatic, m_session.loaded);
}

FieldTexts TForm1::FieldValues() const
{
    FieldTexts texts;
    for (const Field& field : Fields()) {
        texts.Set(field.id, FieldText(field.id));
    }
    return texts;
}

// The id is the index into both arrays, and a choice's list takes precedence. The value is the
// item's data, not its visible label. The field's control must have been built before this is
// called.
QString TForm1::FieldText(FieldId id) const
{
    const auto k = static_cast<std::size_t>(id);
    if (m_choiceFields[k] != nullptr) {
        return m_choiceFields[k]->currentData().toString();
    }
    return m_fields[k]->text();
}

void TForm1::SetField(FieldId id, const QString& text)
{
    const auto k = static_cast<std::size_t>(id);
    if (m_choiceFields[k] != nullptr) {
        // A value not offered stays in the list as typed, so that the
        // command names it when it refuses it.
        int index = m_choiceFields[k]->findData(text);
        if (index < 0) {
            // Label and data are the same text, so FieldText gives back exactly what was set. The
            // new item is the last: added to three offered ones, it gets index 3.
            m_choiceFields[k]->addItem(text, text);
            index = m_choiceFields[k]->count() - 1;
        }
        m_choiceFields[k]->setCurrentIndex(index);
    } else {
        m_fields[k]->setText(text);
    }
}

GridViewState& TForm1::StringGrid1View() noexcept
{
    return m_gridView1->State();
}

GridViewState& TForm1::StringGrid2View() noexcept
{
    return m_gridView2->State();
}

ShownSession TForm1::SessionShown() const
{
    // The order follows the members of WindowView. The two view states have the same type, so
    // swapping them would compile and show each table with the other's selection and widths.
    return {m_session,
            {m_gridView1->State(), m_gridView2->State(), windowTitle(),
             m_pageControl1->currentIndex()}};
}

void TForm1::ShowSession(ShownSession next, Changes changes)
{
    const auto show = [](GridView* view, Change change, Grid& shown, Grid& table,
                         GridViewState& state) {
        // The table is replaced only inside `make`, so the view determines when the swap happens.
        // With Change::None neither table nor view state is taken from `next`: an edit in the
        // loaded data leaves the filtered view alone.
        const auto make = [&] { shown = std::move(table); };
        if (change == Change::Cells) {
            view->ShowChanged(table, std::move(state), make);
        } else if (change == Change::NewTable) {
            view->ShowNew(std::move(state), make);
        }
    };
    if (changes.loaded == Change::NewTable) {
        statusBar()->clearMessage(); // it spoke of the table before
    }
    Session& session = next.session;
    show(m_gridView1, changes.loaded, m_session.loaded, session.loaded, next.view.loaded);
    show(m_gridView2, changes.filtered, m_session.filtered, session.filtered, next.view.filtered);
    // These parts are taken whatever `changes` says, so a step that touches no table can still
    // alter the recorded steps. A member added to Session has to be moved here too, or commits and
    // undo would lose it.
    m_session.separator = std::move(session.separator);
    m_session.columnCount = std::move(session.columnCount);
    m_session.steps = std::move(session.steps);
    m_session.loadWarnings = std::move(session.loadWarnings);
    setWindowTitle(next.view.title);
    m_pageControl1->setCurrentIndex(next.view.page);
    ShowColumnNames();
}

void TForm1::Commit(const QString& step, ShownSession before, ShownSession next, Changes changes)
{
    ShowSession(std::move(next), changes);
    m_history->Done(step, std::move(before));
}

void TForm1::EditCell(Table which, int col, int row, const QString& text)
{
    ShownSession next = SessionShown();
    next.session.TableOf(which).SetCells(col, row, text);
    next.session.steps.NotSaved(u"Zelle bearbeiten"_s,
                                u"gilt für eine Zeile dieser Datei und wird nicht übernommen"_s);
    const Changes changes = which == Table::Loaded ? Changes{Change::Cells, Change::None}
                                                   : Changes{Change::None, Change::Cells};
    // The argument SessionShown() is evaluated before Commit's body runs, so it still holds the
    // table without the edit.
    Commit(u"Zelle bearbeiten"_s, SessionShown(), std::move(next), changes);
}

void TForm1::Undo()
{
    // The name is read first, because after the undo LastName would give the step before this one.
    const QString step = m_history->LastName();
    if (std::optional<ShownSession> before = m_history->Undo(SessionShown())) {
        // The history keeps whole states but not which table a step changed, so both are shown as
        // new.
        ShowSession(std::move(*before), {Change::NewTable, Change::NewTable});
        // This must follow ShowSession, which clears the status bar when the loaded table is new.
        statusBar()->showMessage(u"Rückgängig: "_s + step);
    }
}

void TForm1::Redo()
{
    const QString step = m_history->NextName();
    if (std::optional<ShownSession> after = m_history->Redo(SessionShown())) {
        ShowSession(std::move(*after), {Change::NewTable, Change::NewTable});
        statusBar()->showMessage(u"Wiederholen: "_s + step);
    }
}

void TForm1::UpdateStatusTitle()
{
    setWindowTitle(StatusTitle(m_session.loaded.RowCount()));
}

void TForm1::RunCommand(const std::function<void()>& command)
{
    // A command started while another runs is dropped, not queued.
    if (m_commandRunning) {
        return;
    }
    m_commandRunning = true;
    // Nothing else can be clicked or typed while a command runs, also while
    // long work goes on in the background and the window keeps painting.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    centralWidget()->setEnabled(false);
    menuBar()->setEnabled(false);
    // The guard runs on every way out, and only after the catch blocks: while an error box is open
    // the controls are still locked. Enabling comes before setFocus, since a disabled widget
    // cannot take the focus.
    const auto enable = qScopeGuard([this, focused] {
        centralWidget()->setEnabled(true);
        menuBar()->setEnabled(true);
        if (focused) {
            focused->setFocus(); // the user goes on where they were
        }
        m_commandRunning = false;
    });
    try {
        command();
    } catch (const Error& e) {
        m_boxes->ShowError(this, ErrorBoxText(e.Message()));
    } catch (const std::bad_alloc&) {
        m_boxes->ShowError(this, ErrorBoxText(OutOfMemoryText()));
    }
}

bool TForm1::RunOnCopy(const QString& label, const QString& step, Changes changes,
                       const std::function<bool(Session&, WindowView&, const Progress&)>& work)
{
    // The window keeps painting the session meanwhile; the copy shares its
    // text, so making it costs little. Widths are fitted into the copy's
    // view states, which the views take with the changed tables.
    ShownSession before = SessionShown();
    ShownSession next = before;
    bool complete = false;
    // Read before the work starts, because widgets may only be used on the window's own thread.
    const QFont font = m_gridView1->font();
    m_runs.Run(label, [&](const Progress& progress) {
        complete = work(next.session, next.view, progress);
        if (!complete) {
            return;
        }
        if (changes.loaded != Change::None && changes.fitLoaded) {
            // The cache serves the loaded data only; the filtered table is measured without one.
            FitColumnWidths(next.session.loaded, next.view.loaded, kMinWidth, font, &m_widths1);
        }
        if (changes.filtered != Change::None) {
            FitColumnWidths(next.session.filtered, next.view.filtered, kMinWidth, font);
        }
    });
    if (!complete) {
        return false;
    }
    Commit(step, std::move(before), std::move(next), changes);
    return true;
}

void TForm1::alleDaten1Click()
{
    ExportGrid(Table::Loaded);
}

void TForm1::gefilterteDaten1Click()
{
    ExportGrid(Table::Filtered);
}

void TForm1::abellespeichern1Click()
{
    alleDaten1Click();
}

void TForm1::markierteSpalteentfernen1Click()
{
    Button8Click();
}

void TForm1::nachmarkierterZelle1Click()
{
    ClickCommand(CommandId::FilterByValue);
}

void TForm1::zurcksetzenOriginal1Click()
{
    ShownSession next = SessionShown();
    next.view.title = StatusTitle(m_session.loaded.RowCount());
    next.session.steps.NotSaved(u"zurück setzen / Original"_s,
                                u"ändert nur den Titel des Fensters"_s);
    // The empty changes leave both tables and their views alone, yet the title becomes a history
    // step that can be undone.
    Commit(u"zurück setzen / Original"_s, SessionShown(), std::move(next), {});
}

void TForm1::Beenden1Click()
{
    close();
}

void TForm1::Anleitung1Click()
{
    ShowOwnWindow(m_guide, [this] { return new GuideWindow(this); });
}

void TForm1::UeberTabulonconverter1Click()
{
    ShowOwnWindow(m_about, [this] { return new AboutDialog(this); });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QPushButton*>(watched);
        // Enter on the number pad carries KeypadModifier, which is masked out so that it counts as
        // plain Enter. With Ctrl or Shift held the key goes on to the normal handling.
        if (button != nullptr && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            button->click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace tabulon
