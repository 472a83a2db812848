#include "ui/unit1.h"

#include "commands/command_report.h"
#include "csv/feed_file.h"
#include "csv/folder_commit.h"
#include "csv/header_numbers.h"
#include "model/error.h"
#include "model/integer_text.h"
#include "session/export_folder.h"
#include "session/session_steps.h"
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
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabWidget>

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

QString ChooseFeedFile(QWidget* parent)
{
    return QFileDialog::getOpenFileName(parent, QString(), QString(), kFeedFileFilter);
}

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
      m_chooseFile(options.chooseFile ? std::move(options.chooseFile) : ChooseFeedFile),
      m_chooseItem(options.chooseItem ? std::move(options.chooseItem) : ChooseFromList),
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
    m_history = std::make_unique<UndoHistory>(m_rueckgaengig1, m_wiederholen1);
    BuildPopupMenu();
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->installEventFilter(this);
    }
    // What the last command did is told below the tables.
    statusBar()->setObjectName(u"StatusBar1"_s);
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

void TForm1::FormCreate()
{
    setWindowTitle(TitleText());
    if (m_appDir.isEmpty()) {
        m_appDir = AppDirFromProgramPath(QCoreApplication::applicationFilePath());
    }
    m_exportFolder = MakeExportFolder(m_appDir, m_documentsDir);
    // What an export killed in its commit left there is finished now; what
    // cannot be finished yet the next export names.
    try {
        (void)RecoverExportFolder(m_exportFolder);
    } catch (const Error&) {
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
            m_choiceFields[k]->addItem(text, text);
            index = m_choiceFields[k]->count() - 1;
        }
        m_choiceFields[k]->setCurrentIndex(index);
    } else {
        m_fields[k]->setText(text);
    }
}

Session TForm1::Take() const
{
    Session now = m_session;
    now.title = windowTitle();
    now.page = m_pageControl1->currentIndex();
    return now;
}

void TForm1::Show(Session next, Changes changes)
{
    const auto show = [](GridView* view, Change change, Grid& table, GridViewState& state) {
        if (change == Change::Cells) {
            view->TakeChanged(std::move(table), std::move(state));
        } else if (change == Change::NewTable) {
            view->ShowNew(std::move(table), std::move(state));
        }
    };
    if (changes.loaded == Change::NewTable) {
        statusBar()->clearMessage(); // it spoke of the table before
    }
    show(m_gridView1, changes.loaded, next.loaded, next.loadedView);
    show(m_gridView2, changes.filtered, next.filtered, next.filteredView);
    m_session.separator = std::move(next.separator);
    m_session.columnCount = std::move(next.columnCount);
    m_session.steps = std::move(next.steps);
    setWindowTitle(next.title);
    m_pageControl1->setCurrentIndex(next.page);
    ShowColumnNames();
}

void TForm1::StepDone(const QString& name, Session before)
{
    m_history->Done(name, std::move(before));
}

void TForm1::Undo()
{
    if (std::optional<Session> before = m_history->Undo(Take())) {
        Show(std::move(*before), {Change::NewTable, Change::NewTable});
    }
}

void TForm1::Redo()
{
    if (std::optional<Session> after = m_history->Redo(Take())) {
        Show(std::move(*after), {Change::NewTable, Change::NewTable});
    }
}

void TForm1::UpdateStatusTitle()
{
    setWindowTitle(StatusTitle(m_session.loaded.RowCount()));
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

bool TForm1::RunOnCopy(const QString& label, const QString& step, Changes changes,
                       const std::function<bool(Session&, const Progress&)>& work)
{
    // The window keeps painting the session meanwhile; the copy shares its
    // text, so making it costs little. Widths are fitted into the copy's
    // view states, which the views take with the changed tables.
    Session before = Take();
    Session next = before;
    bool complete = false;
    const QFont font = m_gridView1->font();
    m_runs.Run(label, [&](const Progress& progress) {
        complete = work(next, progress);
        if (!complete) {
            return;
        }
        if (changes.loaded != Change::None && changes.fitLoaded) {
            FitColumnWidths(next.loaded, next.loadedView, kMinWidth, font, &m_widths1);
        }
        if (changes.filtered != Change::None) {
            FitColumnWidths(next.filtered, next.filteredView, kMinWidth, font);
        }
    });
    if (!complete) {
        return false;
    }
    Show(std::move(next), changes);
    StepDone(step, std::move(before));
    return true;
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
    ImportOptions options;
    options.readAs = m_radioButton1->isChecked()   ? ReadAs::Utf8
                     : m_radioButton2->isChecked() ? ReadAs::Ansi
                                                   : ReadAs::Automatic;
    options.separator = m_session.separator.isEmpty()
                            ? ';'
                            : static_cast<char>(m_session.separator.front().toLatin1());
    // A workbook of several sheets, an archive of several lists: the user
    // chooses one first, and the steps saved later name it.
    FeedContents contents;
    if (MayHoldSeveral(path)) {
        m_runs.Run(u"Öffne Datei ..."_s,
                   [&](const Progress&) { contents = InspectFeedFile(path); });
    }
    FeedChoice choice;
    const QString file = QFileInfo(path).fileName();
    if (contents.sheets.size() > 1) {
        choice.sheet = m_chooseItem(
            this, u"Blatt wählen"_s,
            u"Die Arbeitsmappe %1 hat mehrere Blätter. Welches soll geladen werden?"_s.arg(file),
            contents.sheets);
        if (choice.sheet.isEmpty()) {
            return;
        }
    } else if (contents.entries.size() > 1) {
        choice.entry = m_chooseItem(
            this, u"Datei wählen"_s,
            u"Das ZIP-Archiv %1 enthält mehrere Dateien. Welche soll geladen werden?"_s.arg(file),
            contents.entries);
        if (choice.entry.isEmpty()) {
            return;
        }
    }
    // The new table is made and its widths fitted on a thread of its own; the
    // window keeps the old one until the new one is complete.
    RunOnCopy(u"Lade Datei ..."_s, u"Laden"_s, {Change::NewTable, Change::None, true},
              [&](Session& next, const Progress& progress) {
                  options.progress = progress;
                  std::optional<ImportResult> loaded = ImportFeedFile(path, options, choice);
                  if (!loaded) {
                      return false;
                  }
                  next.loaded = std::move(loaded->table);
                  next.loadedView = {};
                  next.steps.Start(QFileInfo(path).absoluteFilePath(), options.readAs, next.loaded,
                                   choice);
                  next.separator = QString(QLatin1Char(loaded->separator));
                  next.columnCount = QString::number(loaded->columnCount);
                  next.title = StatusTitle(next.loaded.RowCount());
                  return true;
              });
}

std::optional<int> TForm1::ClickCommand(CommandId id)
{
    const Command& command = CommandOf(id);
    QStringList values;
    const GridViewState& shown = m_session.loadedView;
    if (command.marked == Marked::Columns) {
        const GridRect marked = shown.Selection();
        values = {ColumnRangeText(marked.Left, marked.Right)};
    } else if (command.marked == Marked::Cell) {
        values = {QString::number(shown.Col()), m_session.loaded.Cells(shown.Col(), shown.Row())};
    }
    const FieldTexts fields = FieldValues();
    const bool filter = command.change == nullptr;
    const Changes changes =
        filter ? Changes{Change::None, Change::NewTable}
               : Changes{Change::Cells, Change::None, command.effect == Effect::FittedColumns};
    std::optional<int> found;
    CommandReport report;
    if (!RunOnCopy(filter ? u"Filtere Daten ..."_s : u"Bearbeite Daten ..."_s, command.title,
                   changes, [&](Session& next, const Progress& progress) {
                       quint32 tick = next.steps.NextTick(m_ticks);
                       const TickSource ticks = [&tick] { return tick++; };
                       ColumnOutcome outcome;
                       const CommandInput input{fields, values, ticks, progress, &outcome};
                       const Grid before = next.loaded; // shares its text
                       if (!filter) {
                           if (!command.change(next.loaded, input)) {
                               return false;
                           }
                           found = 0;
                       } else {
                           next.filtered = Grid();
                           next.filteredView = {};
                           found = command.filter(next.loaded, next.filtered, input);
                           if (!found) {
                               return false;
                           }
                           next.page = 1;
                           if (command.titleCountsFound) {
                               next.title = StatusTitle(*found + 1);
                           }
                       }
                       next.steps.CommandDone(command, fields, values);
                       next.steps.TicksUsedUpTo(tick);
                       report = ReportCommand(command, fields, before, next.loaded, next.filtered,
                                              outcome);
                       return true;
                   })) {
        return std::nullopt;
    }
    // What it did goes to the status bar; that it did nothing is a notice
    // (it stays a step: next week's feed may need it).
    statusBar()->showMessage(report.line);
    if (report.unchanged) {
        m_boxes->ShowNotice(this, report.line);
    }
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

void TForm1::Button17Click()
{
    ClickCommand(CommandId::AddImageAddress);
}

void TForm1::Button18Click()
{
    ClickCommand(CommandId::ConvertPrices);
}

void TForm1::SpalteVerwendenAls1Click(FieldId id)
{
    // The column marked in the table in front: the filtered data has the
    // columns of the loaded data.
    const GridViewState& shown =
        m_pageControl1->currentIndex() == 1 ? m_session.filteredView : m_session.loadedView;
    SetField(id, QString::number(shown.Col()));
}

void TForm1::ShowColumnName(FieldId id)
{
    QLabel* label = m_columnNames[static_cast<std::size_t>(id)];
    bool loaded = false; // a table with a header to name
    for (int c = 0; c < m_session.loaded.ColCount() && !loaded; ++c) {
        loaded = !m_session.loaded.CellUtf8(c, 0).empty();
    }
    if (!loaded) {
        label->clear();
        label->setToolTip(QString());
        return;
    }
    const std::optional<int> column = TryParseInteger(FieldText(id));
    if (column && *column >= 0 && *column < m_session.loaded.ColCount()) {
        const QString header = RecordedHeader(m_session.loaded, *column);
        const QString text = header.isEmpty() ? u"= (ohne Überschrift)"_s : u"= "_s + header;
        label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, label->width()));
        label->setToolTip(text);
        label->setStyleSheet(QString());
    } else {
        label->setText(u"keine Spalte"_s);
        label->setToolTip(u"Die Nummer nennt keine Spalte der Original-Daten."_s);
        label->setStyleSheet(u"color: #c00000;"_s);
    }
}

void TForm1::ShowColumnNames()
{
    for (const Field& field : Fields()) {
        if (m_columnNames[static_cast<std::size_t>(field.id)] != nullptr) {
            ShowColumnName(field.id);
        }
    }
}

Importer TForm1::ExportFor() const
{
    return static_cast<Importer>(m_comboBox1->currentData().toInt());
}

ColumnRoles TForm1::RolesOf(const Grid& table) const
{
    const TableRoles& given = m_session.steps.Roles();
    return FindRoles(table, &table == &m_session.filtered ? given.filtered : given.loaded);
}

void TForm1::ChooseRoles(const Grid& table, const std::vector<Role>& chosen)
{
    // The user's choice for each column that would otherwise have another
    // role. A column that gives up its role may let another column take it
    // by its header, which the dialog did not show: so again, until every
    // column has the role chosen.
    Session before = Take();
    bool changed = false;
    const FieldTexts fields = FieldValues();
    for (int pass = 0; pass <= table.ColCount(); ++pass) {
        const std::vector<Role> now = RolesOf(table).roles;
        bool same = true;
        for (int c = 0; c < table.ColCount() && c < static_cast<int>(chosen.size()); ++c) {
            const Role role = chosen[static_cast<std::size_t>(c)];
            if (now[static_cast<std::size_t>(c)] != role) {
                m_session.steps.CommandDone(CommandOf(CommandId::SetRole), fields,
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
    const bool filtered = &table == &m_session.filtered;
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
    std::vector<Finding> findings;
    ExportSettings chosen;
    chosen.importer = importer;
    chosen.filtered = &table == &m_session.filtered;
    chosen.split = m_checkBox1->isChecked();
    chosen.onlyChanges = m_checkBox2->isChecked();
    ExportSettings settings = WithFields(chosen, FieldValues());
    // The key of "nur Änderungen" and of the export's state: the SKU column.
    settings.roles = RolesOf(table).roles;
    if (importer == Importer::WooCommerce) {
        const std::optional<std::vector<Role>> confirmed =
            m_confirmRoles(this, table, RolesOf(table));
        if (!confirmed) {
            return;
        }
        ChooseRoles(table, *confirmed);
        // Saved steps export as meant, also when the check stops this one.
        m_lastExport = settings;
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
        settings.roles = found.roles;
    }
    m_lastExport = settings;
    if (m_export.Run(table, m_exportFolder, settings) && !findings.empty()) {
        m_boxes->ShowNotice(
            this, u"\"Prüfen\" hat %1 gefunden; der Export ist geschrieben. "
                  "\"Prüfen\" listet sie."_s.arg(CountText(findings, Finding::Severity::Warning)));
    }
}

void TForm1::Button16Click()
{
    const Grid& table = m_pageControl1->currentIndex() == 1 ? m_session.filtered : m_session.loaded;
    std::optional<std::vector<Finding>> findings = CheckShown(table, RolesOf(table));
    if (findings) {
        ShowFindings(table, std::move(*findings));
    }
}

void TForm1::alleDaten1Click()
{
    ExportGrid(m_session.loaded);
}

void TForm1::gefilterteDaten1Click()
{
    ExportGrid(m_session.filtered);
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
    Session before = Take();
    UpdateStatusTitle();
    m_session.steps.NotSaved(u"zurück setzen / Original"_s, u"ändert nur den Titel des Fensters"_s);
    StepDone(u"zurück setzen / Original"_s, std::move(before));
}

void TForm1::Beenden1Click()
{
    close();
}

void TForm1::ArbeitsschritteSpeichern1Click()
{
    m_saveSteps.Run(this, m_session.steps, m_lastExport);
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
    FieldTexts fields = FieldValues();
    std::optional<CommandLine> line;
    QStringList reports;
    if (!RunOnCopy(u"Bearbeite Daten ..."_s, u"Arbeitsschritte "_s + QFileInfo(path).fileName(),
                   {Change::NewTable, Change::NewTable, true},
                   [&](Session& next, const Progress& progress) {
                       reports.clear();
                       line = ApplyStepFile(next, path, fields, m_ticks, progress, &reports);
                       return line.has_value();
                   })) {
        return;
    }
    // The fields and the export's controls as the steps left them.
    for (const Step& step : line->steps) {
        if (step.field != nullptr) {
            SetField(step.field->id, fields[step.field->id]);
        }
    }
    if (line->split) {
        m_checkBox1->setChecked(true);
    }
    if (line->onlyChanges) {
        m_checkBox2->setChecked(true);
    }
    if (line->importer) {
        m_comboBox1->setCurrentIndex(m_comboBox1->findData(static_cast<int>(*line->importer)));
    }
    const QString name = QFileInfo(path).fileName();
    statusBar()->showMessage(u"Arbeitsschritte %1 angewendet"_s.arg(name));
    m_boxes->ShowNotice(this, u"Arbeitsschritte %1 angewendet:\n"_s.arg(name) +
                                  (reports.isEmpty() ? u"keine Befehle"_s : reports.join(u'\n')));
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
