// The result lists of the Win32 main window, as view primitives: the
// coloured list 1015 and the hidden plain list 1037 are emptied and get rows
// appended (with the cells' tooltips), and their headers show the sort mark. Which records become rows, their
// texts and colours are decided in present/ResultRow; this file only puts them into the two list controls.
#include "app/windows/CQAMO_IPDlg.h"
#include "app/windows/ListViewText.h"
#include "app/windows/SortArrow.h"
#include "layout/ControlIds.h"
#include "net/WideText.h"
#include "scan/ResultRows.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <stdexcept>

using namespace qamo::ids;

void CQAMO_IPDlg::ClearRows() {
    // The columns stay, with the widths the user gave them and the sort mark.
    ListView_DeleteAllItems(m_plainList);
    m_colourList.DeleteAllItems();
    m_colourListTips.Clear();
}

void CQAMO_IPDlg::ShowSortColumn(const qamo::RowOrder& order) {
    for (const HWND list : {m_plainList, m_colourList.GetSafeHwnd()})
        qamo::ShowSortArrow(list, order.column, order.ascending);
}

void CQAMO_IPDlg::AppendRows(const std::vector<qamo::ResultRow>& rows) {
    int index = m_colourList.GetItemCount();
    for (const qamo::ResultRow& row : rows) AddResultRow(row, index++);
}

void CQAMO_IPDlg::AddResultRow(const qamo::ResultRow& row, int index) {
    const int plainRow = qamo::InsertListRow(m_plainList, index, row.cells[0]);
    const int colourRow = m_colourList.InsertItem(index, row.cells[0]);
    if (plainRow < 0 || colourRow < 0) {
        if (plainRow >= 0) ListView_DeleteItem(m_plainList, plainRow);
        throw std::runtime_error("Zeile nicht eingefügt");
    }
    for (int column = 1; column < int(row.cells.size()); ++column) {
        if (column >= 3 && row.cells[std::size_t(column)].empty()) continue;
        qamo::SetListCellText(m_plainList, index, column, row.cells[std::size_t(column)]);
        m_colourList.SetItemText(index, column, row.cells[std::size_t(column)]);
    }
    m_colourList.SetItemFormat(index, m_colourList.GetItemFormat(index) | qamo::ILSF_BKCOLOR);
    m_colourList.SetItemBkColor(index, row.background);
    m_colourListTips.AppendRow(row.toolTips);
}

void CQAMO_IPDlg::InitPlainList() {
    ListView_DeleteAllItems(m_plainList);
    while (ListView_DeleteColumn(m_plainList, 0)) {}
    int index = 0;
    for (const qamo::ResultColumn& column : qamo::kResultColumns) {
        std::wstring header = qamo::WideFromUtf8(column.header);
        LVCOLUMNW definition{};
        definition.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        definition.fmt = LVCFMT_LEFT;
        definition.cx = ColumnWidth(m_plainList, index);
        definition.pszText = header.data();
        definition.iSubItem = index;
        ::SendMessageW(m_plainList, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(&definition));
        ++index;
    }
}

void CQAMO_IPDlg::InitColourList() {
    std::vector<std::pair<std::string, int>> columns;
    columns.reserve(std::size(qamo::kResultColumns));
    int index = 0;
    for (const qamo::ResultColumn& column : qamo::kResultColumns)
        columns.emplace_back(column.header, ColumnWidth(m_colourList.GetSafeHwnd(), index++));
    m_colourList.SetColumns(columns);
}

int CQAMO_IPDlg::ColumnWidth(HWND list, int column) const {
    // At the list's font: a whole MAC fits its column, and a header's sort
    // mark has room beside its text.
    const auto width = static_cast<int>(qamo::kResultColumns[static_cast<std::size_t>(column)].width);
    const HDC dc = ::GetDC(list);
    const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(list, WM_GETFONT, 0, 0)));
    const auto textWidth = [&](const wchar_t* text) {
        SIZE size{};
        ::GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), &size);
        return static_cast<int>(size.cx);
    };
    constexpr int kCellMargins = 14, kSortMark = 18;
    int needed =
        textWidth(qamo::WideFromUtf8(qamo::kResultColumns[static_cast<std::size_t>(column)].header).c_str()) +
        kCellMargins + kSortMark;
    if (column == static_cast<int>(qamo::kColumnMac))
        needed = std::max(needed, textWidth(L"DD:DD:DD:DD:DD:DD") + kCellMargins);
    ::SelectObject(dc, old);
    ::ReleaseDC(list, dc);
    return std::max(width, needed);
}
