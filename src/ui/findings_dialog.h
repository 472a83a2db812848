#pragma once

#include "shop/import_check.h"

#include <QDialog>

#include <functional>
#include <vector>

class QTreeWidget;

namespace tabulon {

class Grid;

// What "Prüfen" found, one finding a line (kind, row, column, what is wrong),
// errors first. A double click (or Enter) on a line calls `jump` with its
// row and column, so that the window shows that cell; the dialog stays open
// beside the window.
class FindingsDialog final : public QDialog {
    Q_OBJECT
public:
    using Jump = std::function<void(int row, int column)>;

    FindingsDialog(const Grid& table, const std::vector<Finding>& findings, const QString& what,
                   Jump jump, QWidget* parent = nullptr);

    [[nodiscard]] QTreeWidget* List() const noexcept { return m_list; }

private:
    QTreeWidget* m_list = nullptr;
};

} // namespace tabulon
