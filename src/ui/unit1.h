#pragma once

#include "model/grid.h"
#include "ui/message_boxes.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTabWidget;
class QWidget;

namespace tabulon {

class GridView;

// The program's one window, Form1. It holds both tables and every setting;
// each handler reads its fields, calls the core and shows the outcome.
class TForm1 final : public QMainWindow {
    Q_OBJECT
public:
    struct Options {
        // The program's folder; empty: the folder of the running program.
        QString appDir;
        // Where notices and errors go; null: real modal boxes.
        MessageBoxes* boxes = nullptr;
    };

    explicit TForm1(Options options);
    TForm1() : TForm1(Options{}) {}
    ~TForm1() override;

    [[nodiscard]] Grid& StringGrid1() noexcept { return m_stringGrid1; }
    [[nodiscard]] Grid& StringGrid2() noexcept { return m_stringGrid2; }
    [[nodiscard]] const QString& AppDir() const noexcept { return m_appDir; }

    // Sets the window title to the status title of StringGrid1.
    void UpdateStatusTitle();

    // The one place a command starts and ends: a failure ends the command
    // where it stands and is shown in the error box; the window stays
    // usable. While a command runs, no other one starts.
    void RunCommand(const std::function<void()>& command);

    void Beenden1Click();

private:
    void FormCreate();
    void BuildMenus();
    QWidget* BuildPanel2();

    std::unique_ptr<ModalMessageBoxes> m_ownBoxes;
    MessageBoxes* m_boxes = nullptr;
    QString m_appDir;
    bool m_commandRunning = false;

    Grid m_stringGrid1;
    Grid m_stringGrid2;
    QTabWidget* m_pageControl1 = nullptr;
    GridView* m_gridView1 = nullptr;
    GridView* m_gridView2 = nullptr;

    QAction* m_beenden1 = nullptr;
    QAction* m_alleDaten1 = nullptr;
    QAction* m_gefilterteDaten1 = nullptr;
};

} // namespace tabulon
