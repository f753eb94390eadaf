// Row and cell texts of a report-style list view, in UTF-8: the list view
// messages take UTF-16.
#pragma once

#include <windows.h>

#include <string>

namespace qamo {

// Inserts a row at row with firstCellText in its first cell; the row's index,
// or -1 when the list refused it.
int InsertListRow(HWND list, int row, const std::string& firstCellText);
bool SetListCellText(HWND list, int row, int column, const std::string& text);
// Empty for a cell that does not exist.
std::string ListCellText(HWND list, int row, int column);

}  // namespace qamo
