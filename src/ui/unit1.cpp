#include "ui/unit1.h"

#include "csv/csv_export.h"
#include "csv/csv_import.h"
#include "model/error.h"
#include "ui/app_values.h"
#include "ui/background_work.h"
#include "ui/fit_column_widths.h"
#include "ui/grid_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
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

} // namespace

TForm1::TForm1(Options options)
    : m_chooseFile(options.chooseFile ? std::move(options.chooseFile) : ChooseCsvFile),
      m_ticks(options.ticks ? std::move(options.ticks) : SystemTicks()),
      m_progressAfterMs(options.progressAfterMs), m_progressShown(std::move(options.progressShown)),
      m_appDir(std::move(options.appDir)), m_documentsDir(std::move(options.documentsDir))
{
    if (options.boxes != nullptr) {
        m_boxes = options.boxes;
    } else {
        m_ownBoxes = std::make_unique<ModalMessageBoxes>();
        m_boxes = m_ownBoxes.get();
    }
    setObjectName(u"Form1"_s);
    setFont(WindowFont());
    setAcceptDrops(true);
    BuildMenus();
    setCentralWidget(BuildPanel2());
    BuildPopupMenu();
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
}

FieldTexts TForm1::FieldValues() const
{
    FieldTexts texts;
    for (const Field& field : Fields()) {
        texts.Set(field.id, m_fields[static_cast<std::size_t>(field.id)]->text());
    }
    return texts;
}

TForm1::Snapshot TForm1::TakeSnapshot() const
{
    return {m_stringGrid1, m_stringGrid2, windowTitle(), m_pageControl1->currentIndex(),
            m_edit1,       m_edit2};
}

void TForm1::Restore(Snapshot state)
{
    m_gridView1->GridModel().ResetWith([&] { m_stringGrid1 = std::move(state.loaded); });
    m_gridView2->GridModel().ResetWith([&] { m_stringGrid2 = std::move(state.filtered); });
    setWindowTitle(state.title);
    m_pageControl1->setCurrentIndex(state.page);
    m_edit1 = std::move(state.edit1);
    m_edit2 = std::move(state.edit2);
}

void TForm1::StepDone(const QString& name, Snapshot before)
{
    m_history.Done(name, std::move(before));
    ShowHistory();
}

void TForm1::ShowHistory()
{
    m_rueckgaengig1->setEnabled(m_history.CanUndo());
    m_rueckgaengig1->setText(m_history.CanUndo() ? u"Rückgängig: "_s + m_history.UndoName()
                                                 : u"Rückgängig"_s);
    m_wiederholen1->setEnabled(m_history.CanRedo());
    m_wiederholen1->setText(m_history.CanRedo() ? u"Wiederholen: "_s + m_history.RedoName()
                                                : u"Wiederholen"_s);
}

void TForm1::Undo()
{
    if (m_history.CanUndo()) {
        Restore(m_history.Undo(TakeSnapshot()));
        ShowHistory();
    }
}

void TForm1::Redo()
{
    if (m_history.CanRedo()) {
        Restore(m_history.Redo(TakeSnapshot()));
        ShowHistory();
    }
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
    // text, so making it costs little. Widths are fitted there too; the view
    // takes them when it is told of the change.
    Grid work = m_stringGrid1;
    bool complete = false;
    const QFont font = m_gridView1->font();
    RunInBackground(
        this, u"Bearbeite Daten ..."_s, m_progressAfterMs,
        [&](const Progress& progress) {
            complete = command(work, progress);
            if (complete && effect == Effect::FittedColumns) {
                FitColumnWidths(work, kMinWidth, font, &m_widths1);
            }
        },
        m_progressShown);
    if (!complete) {
        return false;
    }
    m_gridView1->GridModel().TakeChanged(std::move(work), m_stringGrid1.Selection().Left);
    return true;
}

bool TForm1::RunFilter(const std::function<bool(Grid& filtered, const Progress&)>& filter)
{
    Grid filtered;
    bool complete = false;
    const QFont font = m_gridView2->font();
    RunInBackground(
        this, u"Filtere Daten ..."_s, m_progressAfterMs,
        [&](const Progress& progress) {
            complete = filter(filtered, progress);
            if (complete) {
                FitColumnWidths(filtered, kMinWidth, font);
            }
        },
        m_progressShown);
    if (complete) {
        m_gridView2->GridModel().ResetWith([&] { m_stringGrid2 = std::move(filtered); });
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
    Snapshot before = TakeSnapshot();
    ImportOptions options;
    options.readAs = m_radioButton1->isChecked()   ? ReadAs::Utf8
                     : m_radioButton2->isChecked() ? ReadAs::Ansi
                                                   : ReadAs::Automatic;
    options.separator = m_edit1.isEmpty() ? ';' : static_cast<char>(m_edit1.front().toLatin1());
    std::optional<ImportResult> loaded;
    // The new table is made and its widths fitted on a thread of its own; the
    // window keeps the old one until the new one is complete.
    const QFont font = m_gridView1->font();
    RunInBackground(
        this, u"Lade Datei ..."_s, m_progressAfterMs,
        [&](const Progress& progress) {
            options.progress = progress;
            loaded = ImportCsvFile(path, options);
            if (loaded) {
                FitColumnWidths(loaded->table, kMinWidth, font, &m_widths1);
            }
        },
        m_progressShown);
    if (!loaded) {
        return;
    }
    m_gridView1->GridModel().ResetWith([&] { m_stringGrid1 = std::move(loaded->table); });
    m_edit1 = QString(QLatin1Char(loaded->separator));
    m_edit2 = QString::number(loaded->columnCount);
    UpdateStatusTitle();
    StepDone(u"Laden"_s, std::move(before));
}

std::optional<int> TForm1::ClickCommand(CommandId id)
{
    const Command& command = CommandOf(id);
    QStringList values;
    if (command.marked == Marked::Columns) {
        const GridRect marked = m_stringGrid1.Selection();
        values = {ColumnRangeText(marked.Left, marked.Right)};
    } else if (command.marked == Marked::Cell) {
        values = {QString::number(m_stringGrid1.Col()),
                  m_stringGrid1.Cells(m_stringGrid1.Col(), m_stringGrid1.Row())};
    }
    const FieldTexts fields = FieldValues();
    Snapshot before = TakeSnapshot();
    std::optional<int> found;
    if (command.change != nullptr) {
        if (!ChangeLoadedData(command.effect, [&](Grid& table, const Progress& progress) {
                return command.change(table, {fields, values, m_ticks, progress});
            })) {
            return std::nullopt;
        }
        found = 0;
    } else {
        if (!RunFilter([&](Grid& filtered, const Progress& progress) {
                found =
                    command.filter(m_stringGrid1, filtered, {fields, values, m_ticks, progress});
                return found.has_value();
            })) {
            return std::nullopt;
        }
        m_pageControl1->setCurrentIndex(1);
        if (command.titleCountsFound) {
            setWindowTitle(StatusTitle(*found + 1));
        }
    }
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

void TForm1::ExportGrid(const Grid& table)
{
    ExportOptions options;
    options.folder = m_exportFolder;
    options.split = m_checkBox1->isChecked();
    options.splitSize = m_fields[static_cast<std::size_t>(FieldId::SplitLines)]->text();
    std::optional<ExportResult> result;
    // The tables only are read meanwhile: the window takes no input until the
    // export is done (RunCommand).
    RunInBackground(
        this, u"Exportiere ..."_s, m_progressAfterMs,
        [&](const Progress& progress) {
            options.progress = progress;
            result = ExportTable(table, options);
        },
        m_progressShown);
    if (!result) {
        return;
    }
    if (options.split) {
        m_boxes->ShowNotice(this, SplitNotice());
    }
    m_boxes->ShowNotice(this, ExportNotice(result->file));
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
    Snapshot before = TakeSnapshot();
    UpdateStatusTitle();
    StepDone(u"zurück setzen / Original"_s, std::move(before));
}

void TForm1::Beenden1Click()
{
    close();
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
    RunCommand([this, &path] {
        m_pageControl1->setCurrentIndex(0);
        LoadFile(path);
    });
}

} // namespace tabulon
