#include "ui/unit1.h"

#include "model/error.h"
#include "ui/app_values.h"
#include "ui/grid_view.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QScrollArea>
#include <QTabWidget>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

constexpr int kClientWidth = 749;
constexpr int kClientHeight = 583;
constexpr int kPanelColumnWidth = 224;

} // namespace

TForm1::TForm1(Options options) : m_appDir(std::move(options.appDir))
{
    if (options.boxes != nullptr) {
        m_boxes = options.boxes;
    } else {
        m_ownBoxes = std::make_unique<ModalMessageBoxes>();
        m_boxes = m_ownBoxes.get();
    }
    setObjectName(u"Form1"_s);
    BuildMenus();
    setCentralWidget(BuildPanel2());
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate()
{
    setWindowTitle(TitleText());
    if (m_appDir.isEmpty()) {
        m_appDir = AppDirFromProgramPath(QCoreApplication::applicationFilePath());
    }
    EnsureExportFolder(m_appDir);
}

void TForm1::BuildMenus()
{
    QMenu* programm1 = menuBar()->addMenu(u"Programm"_s);
    programm1->setObjectName(u"Programm1"_s);
    m_beenden1 = programm1->addAction(u"Beenden"_s);
    m_beenden1->setObjectName(u"Beenden1"_s);
    connect(m_beenden1, &QAction::triggered, this, &TForm1::Beenden1Click);

    QMenu* datei1 = menuBar()->addMenu(u"Datei"_s);
    datei1->setObjectName(u"Datei1"_s);
    QMenu* speichern1 = datei1->addMenu(u"Speichern"_s);
    speichern1->setObjectName(u"Speichern1"_s);
    m_alleDaten1 = speichern1->addAction(u"alle Daten"_s);
    m_alleDaten1->setObjectName(u"alleDaten1"_s);
    m_gefilterteDaten1 = speichern1->addAction(u"gefilterte Daten"_s);
    m_gefilterteDaten1->setObjectName(u"gefilterteDaten1"_s);
    // The exports are wired once the export commands are in place.
    m_alleDaten1->setEnabled(false);
    m_gefilterteDaten1->setEnabled(false);
}

QWidget* TForm1::BuildPanel2()
{
    auto* panel2 = new QFrame(this);
    panel2->setObjectName(u"Panel2"_s);
    panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel2->setLineWidth(1);
    auto* layout = new QHBoxLayout(panel2);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);

    auto* categoryPanelGroup1 = new QScrollArea(panel2);
    categoryPanelGroup1->setObjectName(u"CategoryPanelGroup1"_s);
    categoryPanelGroup1->setFixedWidth(kPanelColumnWidth);
    categoryPanelGroup1->setFrameShape(QFrame::NoFrame);
    layout->addWidget(categoryPanelGroup1);

    m_pageControl1 = new QTabWidget(panel2);
    m_pageControl1->setObjectName(u"PageControl1"_s);
    m_gridView1 = new GridView(m_stringGrid1);
    m_gridView1->setObjectName(u"StringGrid1"_s);
    m_gridView2 = new GridView(m_stringGrid2);
    m_gridView2->setObjectName(u"StringGrid2"_s);
    m_pageControl1->addTab(m_gridView1, u"Original-Daten"_s);
    m_pageControl1->addTab(m_gridView2, u"gefilterte Daten"_s);
    m_pageControl1->widget(0)->setAccessibleName(u"Original-Daten"_s);
    m_pageControl1->widget(1)->setAccessibleName(u"gefilterte Daten"_s);
    layout->addWidget(m_pageControl1, 1);
    return panel2;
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
    try {
        command();
    } catch (const Error& e) {
        m_boxes->ShowError(this, ErrorBoxText(e.Message()));
    } catch (const std::bad_alloc&) {
        m_boxes->ShowError(this, ErrorBoxText(u"Zu wenig Arbeitsspeicher"_s));
    }
    m_commandRunning = false;
}

void TForm1::Beenden1Click()
{
    close();
}

} // namespace tabulon
