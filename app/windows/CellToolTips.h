// The tooltips of a report-style list's cells: when the mouse rests on a cell
// whose tip is not empty, a tooltip shows it (the whole vendor or name of a
// cell too narrow for it, what else was seen of a free address). The list
// view's own info tips know only whole rows, so this keeps one tooltip
// control whose tool is the cell under the mouse. The tips are kept here, one
// row of them per list row, appended as the rows are.
#pragma once

#include "present/ResultRow.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace qamo {

class CellToolTips {
public:
    CellToolTips() = default;
    ~CellToolTips();
    CellToolTips(const CellToolTips&) = delete;
    CellToolTips& operator=(const CellToolTips&) = delete;

    // Watches the mouse over list and creates the tooltip control.
    void Attach(HWND list);
    void Clear();
    void AppendRow(const RowCells& tips);
    // For a cell without a tip of its own: its whole text when the column
    // shows it cut, else empty.
    using CutCellText = std::function<std::wstring(int row, int column)>;
    void SetCutCellText(CutCellText cutText) { m_cutText = std::move(cutText); }

    // The tooltip control; its TTN_GETDISPINFOW goes to the list and is
    // answered here with the tip of the cell under the mouse.
    HWND ToolTipWindow() const { return m_tip; }

private:
    static LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR self);
    void FollowMouse(const MSG& msg);
    void ShowCell(int row, int column);

    HWND m_list = nullptr;
    HWND m_tip = nullptr;
    std::vector<RowCells> m_rows;
    int m_row = -1, m_column = -1;  // the cell under the mouse, -1: none
    std::wstring m_text;            // its tip, for the tooltip to read
    CutCellText m_cutText;
};

}  // namespace qamo
