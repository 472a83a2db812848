#pragma once

#include "model/grid.h"

#include <QStringList>

#include <vector>

// A grid holding the given rows, the first one being the header row.
inline tabulon::Grid MakeTable(const std::vector<QStringList>& rows)
{
    tabulon::Grid g(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    for (int r = 0; r < g.RowCount(); ++r) {
        for (int c = 0; c < g.ColCount(); ++c) {
            g.SetCells(c, r, rows[static_cast<std::size_t>(r)][c]);
        }
    }
    return g;
}
