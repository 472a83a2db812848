#pragma once

#include "model/grid.h"

#include <QStringList>

#include <vector>

// The cells of a grid as plain lists, for comparing whole tables in tests.
inline QStringList RowTexts(const tabulon::Grid& grid, int row)
{
    QStringList texts;
    for (int c = 0; c < grid.ColCount(); ++c) {
        texts.append(grid.Cells(c, row));
    }
    return texts;
}

inline std::vector<QStringList> TableTexts(const tabulon::Grid& grid)
{
    std::vector<QStringList> rows;
    for (int r = 0; r < grid.RowCount(); ++r) {
        rows.push_back(RowTexts(grid, r));
    }
    return rows;
}
