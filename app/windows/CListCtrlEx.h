// The colour result list of the main window (control 1015): a report-style
// list view whose every row carries an iLS_item record (format bits and
// background colour) and which draws its rows itself through NM_CUSTOMDRAW,
// from those records; it draws each cell's text itself, ended in "…" when the
// column is too narrow for it (ElidedText.h). The dialog forwards the list's
// NM_CUSTOMDRAW to OnCustomDraw. While rows are being deleted, the named event
// kListDeleteEventName (scan/ListRecordFormat.h) is set and the list draws nothing of its own.
#pragma once

#include "app/windows/NamedEventHandle.h"
#include "app/windows/iLS_item.h"

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

namespace qamo {

// The colours a row is drawn with.
struct RowDrawColours {
    COLORREF text;
    COLORREF background;
};

class CListCtrlEx {
public:
    CListCtrlEx();

    void Attach(HWND list);
    HWND GetSafeHwnd() const { return m_hWnd; }

    // Columns: header text (UTF-8) and width in pixels, all left-aligned.
    void SetColumns(const std::vector<std::pair<std::string, int>>& columns);
    void DeleteAllItems();
    // Appends a row with the text of its first cell; -1 when the list
    // refused it.
    int InsertItem(int row, const std::string& text);
    bool SetItemText(int row, int column, const std::string& text);
    std::string GetItemText(int row, int column) const;
    int GetItemCount() const;

    std::uint32_t GetItemFormat(int row) const;
    void SetItemFormat(int row, std::uint32_t format);
    void SetItemBkColor(int row, Colorref colour);

    // The colours row `row` is drawn with now: the row's own background
    // unless it is the marked row of a focused list, which shows the
    // selection colours.
    RowDrawColours DrawColours(int row) const;
    LRESULT OnCustomDraw(NMLVCUSTOMDRAW& draw);
    // The text cell (row, column) is drawn with at the column's width now.
    std::wstring ShownCellText(int row, int column) const;

private:
    iLS_item* Record(int row) const;
    std::wstring FittedCellText(HDC dc, int row, int column) const;
    void DrawCell(const NMLVCUSTOMDRAW& draw) const;

    HWND m_hWnd = nullptr;
    std::vector<std::unique_ptr<iLS_item>> m_records;  // one per row, in row order
    NamedEventHandle m_deleteEvent;
};

}  // namespace qamo
