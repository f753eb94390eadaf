// The sort mark in a list view's header: the arrow of the column the rows are
// sorted by, up for ascending and down for descending, and none on the other
// columns. Which column and direction is decided in present/ResultRow.
#pragma once

#include <windows.h>

namespace qamo {

// column -1 (RowOrder::kTableOrder): no arrow at all.
void ShowSortArrow(HWND list, int column, bool ascending);

}  // namespace qamo
