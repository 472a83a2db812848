#include "ui/unit1.h"

#include "csv/csv_export.h"
#include "csv/csv_import.h"
#include "model/error.h"
#include "steps/options.h"
#include "steps/step_run.h"
#include "ui/findings_dialog.h"
#include "ui/fit_column_widths.h"
#include "ui/grid_view.h"
#include "ui/program_paths.h"
#include "ui/window_font.h"
#include "ui/window_titles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

constexpr int kClientWidth = 749;
constexpr int kClientHeight = 583;
constexpr int kMinWidth = 40;

QString ChooseCsvFile(QWidget* parent)
{
    return QFileDialog::getOpenFileName(parent, QString(), QString(), u"CSV-Datensätze (*.csv)"_s);
}

// Shows `window`, made by `make` the first time, in front.
template <class Window, class Make> void ShowOwnWindow(QPointer<Window>& window, Make&& make)
{
    if (!window) {
        window = make();
    }
    window->show();
    window->raise();
    window->activateWindow();
}

QString ChooseStepsToApply(QWidget* parent)
{
    return QFileDialog::getOpenFileName(parent, u"Arbeitsschritte anwenden"_s, QString(),
                                        u"Arbeitsschritte (*.schritte)"_s);
}

} // namespace

TForm1::TForm1(Options options)
    : m_ownBoxes(options.boxes != nullptr ? nullptr : std::make_unique<ModalMessageBoxes>()),
      m_boxes(options.boxes != nullptr ? options.boxes : m_ownBoxes.get()),
      m_chooseFile(options.chooseFile ? std::move(options.chooseFile) : ChooseCsvFile),
      m_ticks(options.ticks ? std::move(options.ticks) : SystemTicks()),
      m_runs(this, options.progressAfterMs, std::move(options.progressShown)),
      m_export(m_runs, *m_boxes), m_appDir(std::move(options.appDir)),
      m_documentsDir(std::move(options.documentsDir)),
      m_saveSteps(*m_boxes, std::move(options.confirmSteps), std::move(options.chooseStepsToSave)),
      m_chooseStepsToApply(options.chooseStepsToApply ? std::move(options.chooseStepsToApply)
                                                      : ChooseStepsToApply),
      m_confirmRoles(options.confirmRoles ? std::move(options.confirmRoles) : AskRoles)
{
    setObjectName(u"Form1"_s);
    setFont(WindowFont());
    setAcceptDrops(true);
    BuildMenus();
    setCentralWidget(BuildPanel2());
    m_history = std::make_unique<UndoHistory>(UndoHistory::Parts{this, m_gridView1, m_gridView2,
                                                                 m_pageControl1, &m_edit1, &m_edit2,
                                                                 &m_steps},
                                              m_rueckgaengig1, m_wiederholen1);
    BuildPopupMenu();
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->installEventFilter(this);
    }
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    FormCreate();
}

TForm1::~TForm1()
{
    // The views show the grids, which are members and go before the window's
    // child widgets would: the views go first, so that a window closed while
    // it is shown never paints a grid that is gone.
    delete takeCentralWidget();
}

void TForm1::FormCreate()
{
    setWindowTitle(TitleText());
    if (m_appDir.isEmpty()) {
        m_appDir = AppDirFromProgramPath(QCoreApplication::applicationFilePath());
    }
    m_exportFolder = MakeExportFolder(m_appDir, m_documentsDir);
    // The roles follow the columns of the empty table too.
    m_steps.Start({}, ReadAs::Automatic, m_stringGrid1);
}

FieldTexts TForm1::FieldValues() const
{
    FieldTexts texts;
    for (const Field& field : Fields()) {
        texts.Set(field.id, m_fields[static_cast<std::size_t>(field.id)]->text());
    }
    return texts;
}

GridViewState& TForm1::StringGrid1View() noexcept
{
    return m_gridView1->State();
}

GridViewState& TForm1::StringGrid2View() noexcept
{
    return m_gridView2->State();
}

void TForm1::StepDone(const QString& name, WindowSnapshot before)
{
    m_history->Done(name, std::move(before));
}

void TForm1::Undo()
{
    m_history->Undo();
}

void TForm1::Redo()
{
    m_history->Redo();
}

void TForm1::UpdateStatusTitle()
{
    setWindowTitle(StatusTitle(m_stringGrid1.RowCount()));
}

void TForm1::RunCommand(const std::function<void()>& command)
{
    if (m_commandRunning) {
        return;
    }
    m_commandRunning = true;
    // Nothing else can be clicked or typed while a command runs, also while
    // long work goes on in the background and the window keeps painting.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    centralWidget()->setEnabled(false);
    menuBar()->setEnabled(false);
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

bool TForm1::ChangeLoadedData(Effect effect,
                              const std::function<bool(Grid&, const Progress&)>& command)
{
    // The window keeps painting StringGrid1 meanwhile; the copy shares its
    // text, so making it costs little. Widths are fitted into a copy of the
    // view's state, which the view takes with the changed table.
    Grid work = m_stringGrid1;
    GridViewState workView = m_gridView1->State();
    bool complete = false;
    const QFont font = m_gridView1->font();
    m_runs.Run(u"Bearbeite Daten ..."_s, [&](const Progress& progress) {
        complete = command(work, progress);
        if (complete && effect == Effect::FittedColumns) {
            FitColumnWidths(work, workView, kMinWidth, font, &m_widths1);
        }
    });
    if (!complete) {
        return false;
    }
    m_gridView1->TakeChanged(std::move(work), std::move(workView));
    return true;
}

bool TForm1::RunFilter(const std::function<bool(Grid& filtered, const Progress&)>& filter)
{
    Grid filtered;
    GridViewState filteredView;
    bool complete = false;
    const QFont font = m_gridView2->font();
    m_runs.Run(u"Filtere Daten ..."_s, [&](const Progress& progress) {
        complete = filter(filtered, progress);
        if (complete) {
            FitColumnWidths(filtered, filteredView, kMinWidth, font);
        }
    });
    if (complete) {
        m_gridView2->ShowNew(std::move(filtered), std::move(filteredView));
    }
    return complete;
}

void TForm1::Button1Click()
{
    m_pageControl1->setCurrentIndex(0);
    const QString path = m_chooseFile(this);
    if (!path.isEmpty()) {
        LoadFile(path);
    }
}

void TForm1::LoadFile(const QString& path)
{
    WindowSnapshot before = m_history->Take();
    ImportOptions options;
    options.readAs = m_radioButton1->isChecked()   ? ReadAs::Utf8
                     : m_radioButton2->isChecked() ? ReadAs::Ansi
                                                   : ReadAs::Automatic;
    options.separator = m_edit1.isEmpty() ? ';' : static_cast<char>(m_edit1.front().toLatin1());
    std::optional<ImportResult> loaded;
    GridViewState loadedView;
    // The new table is made and its widths fitted on a thread of its own; the
    // window keeps the old one until the new one is complete.
    const QFont font = m_gridView1->font();
    m_runs.Run(u"Lade Datei ..."_s, [&](const Progress& progress) {
        options.progress = progress;
        loaded = ImportCsvFile(path, options);
        if (loaded) {
            FitColumnWidths(loaded->table, loadedView, kMinWidth, font, &m_widths1);
        }
    });
    if (!loaded) {
        return;
    }
    m_gridView1->ShowNew(std::move(loaded->table), std::move(loadedView));
    m_steps.Start(QFileInfo(path).absoluteFilePath(), options.readAs, m_stringGrid1);
    m_edit1 = QString(QLatin1Char(loaded->separator));
    m_edit2 = QString::number(loaded->columnCount);
    UpdateStatusTitle();
    StepDone(u"Laden"_s, std::move(before));
}

std::optional<int> TForm1::ClickCommand(CommandId id)
{
    const Command& command = CommandOf(id);
    QStringList values;
    const GridViewState& shown = m_gridView1->State();
    if (command.marked == Marked::Columns) {
        const GridRect marked = shown.Selection();
        values = {ColumnRangeText(marked.Left, marked.Right)};
    } else if (command.marked == Marked::Cell) {
        values = {QString::number(shown.Col()), m_stringGrid1.Cells(shown.Col(), shown.Row())};
    }
    const FieldTexts fields = FieldValues();
    WindowSnapshot before = m_history->Take();
    // Drawn on the worker thread only, read when it is done.
    quint32 tick = m_steps.NextTick(m_ticks);
    const TickSource ticks = [&tick] { return tick++; };
    std::optional<int> found;
    if (command.change != nullptr) {
        if (!ChangeLoadedData(command.effect, [&](Grid& table, const Progress& progress) {
                return command.change(table, {fields, values, ticks, progress});
            })) {
            return std::nullopt;
        }
        found = 0;
    } else {
        if (!RunFilter([&](Grid& filtered, const Progress& progress) {
                found = command.filter(m_stringGrid1, filtered, {fields, values, ticks, progress});
                return found.has_value();
            })) {
            return std::nullopt;
        }
        m_pageControl1->setCurrentIndex(1);
        if (command.titleCountsFound) {
            setWindowTitle(StatusTitle(*found + 1));
        }
    }
    m_steps.CommandDone(command, fields, values);
    m_steps.TicksUsedUpTo(tick);
    StepDone(command.title, std::move(before));
    if (!command.notice.isEmpty()) {
        m_boxes->ShowNotice(this, command.notice);
    }
    return found;
}

void TForm1::Button2Click()
{
    ClickCommand(CommandId::AddShopLinks);
}

void TForm1::Button3Click()
{
    ClickCommand(CommandId::ConvertCategories);
}

void TForm1::Button7Click()
{
    ClickCommand(CommandId::Tag);
}

void TForm1::Button8Click()
{
    ClickCommand(CommandId::DeleteColumns);
}

void TForm1::Button9Click()
{
    ClickCommand(CommandId::AddCategory);
}

void TForm1::Button10Click()
{
    ClickCommand(CommandId::CleanImages);
}

void TForm1::Button12Click()
{
    ClickCommand(CommandId::CleanPrices);
}

void TForm1::Button13Click()
{
    ClickCommand(CommandId::Clone);
}

void TForm1::Button14Click()
{
    ClickCommand(CommandId::FilterRows);
}

void TForm1::Button15Click()
{
    ClickCommand(CommandId::ReplaceCategory);
}

Importer TForm1::ExportFor() const
{
    return static_cast<Importer>(m_comboBox1->currentData().toInt());
}

ColumnRoles TForm1::RolesOf(const Grid& table) const
{
    const TableRoles& given = m_steps.Roles();
    return FindRoles(table, &table == &m_stringGrid2 ? given.filtered : given.loaded);
}

void TForm1::ChooseRoles(const Grid& table, const std::vector<Role>& chosen)
{
    // The user's choice for each column that would otherwise have another
    // role. A column that gives up its role may let another column take it
    // by its header, which the dialog did not show: so again, until every
    // column has the role chosen.
    WindowSnapshot before = m_history->Take();
    bool changed = false;
    const FieldTexts fields = FieldValues();
    for (int pass = 0; pass <= table.ColCount(); ++pass) {
        const std::vector<Role> now = RolesOf(table).roles;
        bool same = true;
        for (int c = 0; c < table.ColCount() && c < static_cast<int>(chosen.size()); ++c) {
            const Role role = chosen[static_cast<std::size_t>(c)];
            if (now[static_cast<std::size_t>(c)] != role) {
                m_steps.CommandDone(CommandOf(CommandId::SetRole), fields,
                                    {QString::number(c), RoleOptionValue(role)});
                same = false;
                changed = true;
            }
        }
        if (same) {
            break;
        }
    }
    if (changed) {
        StepDone(u"Rollen für den Export"_s, std::move(before));
    }
}

std::optional<std::vector<Finding>> TForm1::CheckShown(const Grid& table, const ColumnRoles& roles)
{
    std::optional<std::vector<Finding>> findings;
    m_runs.Run(u"Prüfe Daten ..."_s, [&](const Progress& progress) {
        findings = CheckTable(table, roles, ExportFor(), progress);
    });
    return findings;
}

void TForm1::ShowFindings(const Grid& table, std::vector<Finding> findings)
{
    const bool filtered = &table == &m_stringGrid2;
    const QString what = (filtered ? u"gefilterte Daten"_s : u"Original-Daten"_s) + u" für "_s +
                         ImporterCaption(ExportFor());
    if (m_findings) {
        m_findings->close();
    }
    if (findings.empty()) {
        m_boxes->ShowNotice(this, u"Prüfen: nichts gefunden (%1)."_s.arg(what));
        return;
    }
    GridView* view = filtered ? m_gridView2 : m_gridView1;
    const int page = filtered ? 1 : 0;
    m_findings = new FindingsDialog(
        table, findings, what,
        [this, view, page](int row, int column) {
            m_pageControl1->setCurrentIndex(page);
            view->State().MoveCurrent(column, row);
            view->ShowGridState();
            view->setFocus();
        },
        this);
    m_findings->setAttribute(Qt::WA_DeleteOnClose);
    m_findings->show();
}

void TForm1::ExportGrid(const Grid& table)
{
    const Importer importer = ExportFor();
    std::vector<Role> roles;
    std::vector<Finding> findings;
    const StepRecorder::ExportShape shape = {
        &table == &m_stringGrid2, m_checkBox1->isChecked(),
        m_fields[static_cast<std::size_t>(FieldId::SplitLines)]->text(), importer};
    if (importer == Importer::WooCommerce) {
        const std::optional<std::vector<Role>> confirmed =
            m_confirmRoles(this, table, RolesOf(table));
        if (!confirmed) {
            return;
        }
        ChooseRoles(table, *confirmed);
        // Saved steps export as meant, also when the check stops this one.
        m_lastExport = shape;
        // What "Prüfen" rejects is not written.
        const ColumnRoles found = RolesOf(table);
        std::optional<std::vector<Finding>> checked = CheckShown(table, found);
        if (!checked) {
            return;
        }
        findings = std::move(*checked);
        if (CountFindings(findings, Finding::Severity::Error) > 0) {
            QString text =
                u"\"Prüfen\" hat %1 gefunden"_s.arg(CountText(findings, Finding::Severity::Error));
            if (CountFindings(findings, Finding::Severity::Warning) > 0) {
                text += u" und "_s + CountText(findings, Finding::Severity::Warning);
            }
            text += u": der WooCommerce-Importer nähme diese Zeilen falsch oder gar nicht. Es "
                    "wurde nichts exportiert."_s;
            if (m_boxes->Ask(this, text, u"Befunde anzeigen"_s, u"Abbrechen"_s)) {
                ShowFindings(table, std::move(findings));
            }
            return;
        }
        roles = found.roles;
    }
    m_lastExport = shape;
    if (m_export.Run(table, m_exportFolder, m_lastExport, std::move(roles)) && !findings.empty()) {
        m_boxes->ShowNotice(
            this, u"\"Prüfen\" hat %1 gefunden; der Export ist geschrieben. "
                  "\"Prüfen\" listet sie."_s.arg(CountText(findings, Finding::Severity::Warning)));
    }
}

void TForm1::Button16Click()
{
    const Grid& table = m_pageControl1->currentIndex() == 1 ? m_stringGrid2 : m_stringGrid1;
    std::optional<std::vector<Finding>> findings = CheckShown(table, RolesOf(table));
    if (findings) {
        ShowFindings(table, std::move(*findings));
    }
}

void TForm1::alleDaten1Click()
{
    ExportGrid(m_stringGrid1);
}

void TForm1::gefilterteDaten1Click()
{
    ExportGrid(m_stringGrid2);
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
    WindowSnapshot before = m_history->Take();
    UpdateStatusTitle();
    m_steps.NotSaved(u"zurück setzen / Original"_s, u"ändert nur den Titel des Fensters"_s);
    StepDone(u"zurück setzen / Original"_s, std::move(before));
}

void TForm1::Beenden1Click()
{
    close();
}

void TForm1::ArbeitsschritteSpeichern1Click()
{
    m_saveSteps.Run(this, m_steps, m_lastExport);
}

void TForm1::ArbeitsschritteAnwenden1Click()
{
    const QString path = m_chooseStepsToApply(this);
    if (!path.isEmpty()) {
        ApplySteps(path);
    }
}

void TForm1::Anleitung1Click()
{
    ShowOwnWindow(m_guide, [this] { return new GuideWindow(this); });
}

void TForm1::UeberTabulonconverter1Click()
{
    ShowOwnWindow(m_about, [this] { return new AboutDialog(this); });
}

void TForm1::ApplySteps(const QString& path)
{
    CommandLine line;
    if (const std::optional<QString> wrong = AddStepFile(path, line)) {
        throw Error(*wrong);
    }
    // Every column is found before anything changes.
    std::vector<Step> steps = line.steps;
    FindColumns(m_stringGrid1, steps,
                m_steps.File().isEmpty() ? u"der geladenen Tabelle"_s : m_steps.File());

    WindowSnapshot before = m_history->Take();
    Grid loaded = m_stringGrid1;
    GridViewState loadedView = m_gridView1->State();
    Grid filtered = m_stringGrid2;
    GridViewState filteredView = m_gridView2->State();
    FieldTexts fields = FieldValues();
    bool complete = false;
    const QFont font = m_gridView1->font();
    quint32 tick = m_steps.NextTick(m_ticks);
    const TickSource ticks = [&tick] { return tick++; };
    m_runs.Run(u"Bearbeite Daten ..."_s, [&](const Progress& progress) {
        complete = RunSteps(loaded, filtered, fields, steps, ticks, {}, progress);
        if (complete) {
            FitColumnWidths(loaded, loadedView, kMinWidth, font, &m_widths1);
            FitColumnWidths(filtered, filteredView, kMinWidth, font);
        }
    });
    if (!complete) {
        return;
    }
    // The steps are recorded as they ran, with the fields they read.
    FieldTexts running = FieldValues();
    for (const Step& step : steps) {
        if (step.field != nullptr) {
            running.Set(step.field->id, step.values[0]);
        } else {
            m_steps.CommandDone(*step.command, running, step.values);
        }
    }
    m_steps.TicksUsedUpTo(tick);
    m_gridView1->ShowNew(std::move(loaded), std::move(loadedView));
    m_gridView2->ShowNew(std::move(filtered), std::move(filteredView));
    for (const Step& step : steps) {
        if (step.field != nullptr) {
            m_fields[static_cast<std::size_t>(step.field->id)]->setText(fields[step.field->id]);
        }
    }
    if (line.split) {
        m_checkBox1->setChecked(true);
    }
    if (line.importer) {
        m_comboBox1->setCurrentIndex(m_comboBox1->findData(static_cast<int>(*line.importer)));
    }
    StepDone(u"Arbeitsschritte "_s + QFileInfo(path).fileName(), std::move(before));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button != nullptr && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            button->click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.front().isLocalFile()) {
        event->acceptProposedAction();
    }
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QString path = event->mimeData()->urls().front().toLocalFile();
    event->acceptProposedAction();
    OpenFile(path);
}

void TForm1::OpenFile(const QString& path)
{
    RunCommand([this, &path] {
        m_pageControl1->setCurrentIndex(0);
        LoadFile(path);
    });
}

void TForm1::OpenArguments(const QStringList& arguments)
{
    const QStringList files = arguments.mid(1);
    if (!files.isEmpty() && !files.front().isEmpty()) {
        OpenFile(files.front());
    }
}

} // namespace tabulon
