/*
 * Subclasses the list and moves the single tool of one tooltip control from cell to cell. ListProc
 * passes mouse messages to FollowMouse, which hit-tests the cell and calls ShowCell when it has
 * changed. ShowCell keeps the text and sets the tool's rectangle; the tooltip asks for the text
 * later, and ListProc answers from m_text. Tips are found by row index alone, so Clear and
 * AppendRow have to go along with the clearing and filling of the list.
 */
#include "app/windows/CellToolTips.h"

#include "net/WideText.h"

#include <commctrl.h>
#include <windowsx.h>

namespace qamo {

namespace {

constexpr UINT_PTR kSubclassId = 0x7155;
constexpr UINT_PTR kToolId = 1;
constexpr int kMaxTipWidth = 480;  // pixels; longer tips wrap

TTTOOLINFOW CellTool(HWND list) {
    TTTOOLINFOW tool{};
    // The size without lpReserved, which common controls before version 6 accept too.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = list;
    tool.uId = kToolId;
    // Makes the tooltip ask tool.hwnd, the list, for the text with TTN_GETDISPINFOW.
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    return tool;
}

}  // namespace

CellToolTips::~CellToolTips() {
    // The subclass holds a raw pointer to this object, so it must go before the object does.
    if (m_list) ::RemoveWindowSubclass(m_list, &CellToolTips::ListProc, kSubclassId);
    if (m_tip) ::DestroyWindow(m_tip);
}

void CellToolTips::Attach(HWND list) {
    m_list = list;
    m_tip = ::CreateWindowExW(
        WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, list, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    // Without a tooltip the list is not subclassed, and ShowCell returns early.
    if (!m_tip) return;
    ::SendMessageW(m_tip, TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
    TTTOOLINFOW tool = CellTool(list);
    ::SendMessageW(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SetWindowSubclass(list, &CellToolTips::ListProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

void CellToolTips::Clear() {
    m_rows.clear();
    // Also forgets the current cell, so the next mouse move looks its tip up anew even if the
    // mouse stays on the same cell.
    ShowCell(-1, -1);
}

void CellToolTips::AppendRow(const RowCells& tips) { m_rows.push_back(tips); }

LRESULT CALLBACK CellToolTips::ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR self) {
    auto& tips = *reinterpret_cast<CellToolTips*>(self);
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->hwndFrom == tips.m_tip && header->code == TTN_GETDISPINFOW) {
            auto& info = *reinterpret_cast<NMTTDISPINFOW*>(lParam);
            // The tooltip gets a pointer, not a copy, so the text has to live in a member.
            info.lpszText = tips.m_text.data();
            return 0;
        }
    }
    // WM_MOUSELEAVE lies outside the WM_MOUSEFIRST to WM_MOUSELAST range.
    if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSELEAVE) {
        const DWORD position = ::GetMessagePos();
        tips.FollowMouse(MSG{list, message, wParam, lParam, static_cast<DWORD>(::GetMessageTime()),
                             POINT{GET_X_LPARAM(position), GET_Y_LPARAM(position)}});
    }
    return ::DefSubclassProc(list, message, wParam, lParam);
}

void CellToolTips::FollowMouse(const MSG& msg) {
    if (!m_tip) return;
    int row = -1, column = -1;
    if (msg.message != WM_MOUSELEAVE) {
        LVHITTESTINFO hit{};
        hit.pt = {GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
        if (ListView_SubItemHitTest(m_list, &hit) >= 0 && (hit.flags & LVHT_ONITEM)) {
            row = hit.iItem;
            column = hit.iSubItem;
        }
    }
    // Only on a change: ShowCell pops the tip, so calling it on every move would hide a tip being
    // shown.
    if (row != m_row || column != m_column) ShowCell(row, column);
    MSG relayed = msg;
    ::SendMessageW(m_tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

void CellToolTips::ShowCell(int row, int column) {
    m_row = row;
    m_column = column;
    m_text.clear();
    if (!m_tip) return;
    // A tip shown for the cell before goes; the tool becomes the new cell, so
    // its tip comes when the mouse rests there.
    ::SendMessageW(m_tip, TTM_POP, 0, 0);
    // The rectangle starts empty and stays so when there is no such cell, which leaves the tooltip
    // no area to react to.
    TTTOOLINFOW tool = CellTool(m_list);
    if (row >= 0 && static_cast<std::size_t>(row) < m_rows.size() && column >= 0 &&
        static_cast<std::size_t>(column) < kResultColumnCount) {
        m_text = WideFromUtf8(m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]);
        if (m_text.empty() && m_cutText) m_text = m_cutText(row, column);
        // For column 0, LVIR_BOUNDS would give the rectangle of the whole row; LVIR_LABEL gives
        // that of the first cell.
        ListView_GetSubItemRect(m_list, row, column, column == 0 ? LVIR_LABEL : LVIR_BOUNDS, &tool.rect);
    }
    ::SendMessageW(m_tip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace qamo
