// The Win32 main window's part of the row actions and of the status line, as
// view primitives: the selection of the colour list, the row menu
// (TrackPopupMenu), the clipboard, the browser (ShellExecuteW, never a
// command line), and the tooltip of a status text cut with "…". The rules
// are in present/MainPresenter.
#include "app/windows/CQAMO_IPDlg.h"
#include "layout/ControlIds.h"
#include "net/WideText.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstring>
#include <memory>

using namespace qamo::ids;

namespace {

struct MenuDeleter {
    void operator()(HMENU menu) const { ::DestroyMenu(menu); }
};
using MenuHandle = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;

// Opened for as long as it lives; closed again whatever happens.
class OpenedClipboard {
public:
    explicit OpenedClipboard(HWND owner) : m_open(::OpenClipboard(owner) != FALSE) {}
    ~OpenedClipboard() {
        if (m_open) ::CloseClipboard();
    }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
    bool IsOpen() const { return m_open; }

private:
    bool m_open;
};

}  // namespace

void CQAMO_IPDlg::OnContextMenu(HWND control, LPARAM place) {
    if (control != m_colourList.GetSafeHwnd()) return;
    // The menu key (-1, -1) opens it below the focused row, the mouse where it is.
    m_menuPlace = {static_cast<short>(LOWORD(place)), static_cast<short>(HIWORD(place))};
    if (place == static_cast<LPARAM>(-1) || (m_menuPlace.x == -1 && m_menuPlace.y == -1)) {
        const int row = ListView_GetNextItem(control, -1, LVNI_FOCUSED);
        RECT rect{};
        if (row < 0 || !ListView_GetItemRect(control, row, &rect, LVIR_LABEL))
            ::GetClientRect(control, &rect);
        m_menuPlace = {rect.left, rect.bottom};
        ::ClientToScreen(control, &m_menuPlace);
    }
    OnRowMenu();
}

std::vector<std::size_t> CQAMO_IPDlg::SelectedRows() const {
    std::vector<std::size_t> rows;
    const HWND list = m_colourList.GetSafeHwnd();
    for (int row = ListView_GetNextItem(list, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(list, row, LVNI_SELECTED))
        rows.push_back(static_cast<std::size_t>(row));
    return rows;
}

void CQAMO_IPDlg::SelectRow(std::size_t place) {
    const HWND list = m_colourList.GetSafeHwnd();
    const int row = static_cast<int>(place);
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetSelectionMark(list, row);
    ListView_EnsureVisible(list, row, FALSE);
}

std::optional<std::size_t> CQAMO_IPDlg::ShowRowMenu(const std::vector<MenuItem>& items) {
    const MenuHandle menu(::CreatePopupMenu());
    if (!menu) return std::nullopt;
    for (std::size_t index = 0; index < items.size(); ++index) {
        const std::wstring text = qamo::WideFromUtf8(items[index].text);
        ::AppendMenuW(menu.get(), MF_STRING | (items[index].enabled ? 0u : MF_GRAYED), index + 1,
                      text.c_str());
    }
    ::SetForegroundWindow(m_hWnd);
    const BOOL chosen = ::TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                         m_menuPlace.x, m_menuPlace.y, 0, m_hWnd, nullptr);
    if (chosen <= 0 || static_cast<std::size_t>(chosen) > items.size()) return std::nullopt;
    return static_cast<std::size_t>(chosen - 1);
}

void CQAMO_IPDlg::CopyToClipboard(const std::string& text) {
    // The clipboard's text has CR LF line ends.
    std::wstring wide;
    for (wchar_t c : qamo::WideFromUtf8(text)) {
        if (c == L'\n') wide += L'\r';
        wide += c;
    }
    const OpenedClipboard clipboard(m_hWnd);
    if (!clipboard.IsOpen() || !::EmptyClipboard()) return;
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) return;
    if (void* target = ::GlobalLock(memory)) {
        std::memcpy(target, wide.c_str(), bytes);
        ::GlobalUnlock(memory);
        // The clipboard owns the memory once it took it.
        if (::SetClipboardData(CF_UNICODETEXT, memory)) return;
    }
    ::GlobalFree(memory);
}

bool CQAMO_IPDlg::OpenInBrowser(const std::string& url) {
    const std::wstring address = qamo::WideFromUtf8(url);
    if (m_browserOpener) return m_browserOpener(address);
    // The shell's own handler for the URL; no command line is built.
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(m_hWnd, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

void CQAMO_IPDlg::CreateStatusToolTip() {
    m_statusTip = ::CreateWindowExW(
        WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!m_statusTip) return;
    // The tool is the status line's place on the dialog (a static control
    // lets the mouse through to the dialog).
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = m_hWnd;
    tool.uId = kIdStatusLine;
    tool.lpszText = const_cast<wchar_t*>(L"");
    ::SendMessageW(m_statusTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(m_statusTip, TTM_SETMAXTIPWIDTH, 0, 600);
}

void CQAMO_IPDlg::UpdateStatusToolTip() {
    const HWND status = ::GetDlgItem(m_hWnd, kIdStatusLine);
    if (!m_statusTip || !status) return;
    const int length = ::GetWindowTextLengthW(status);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    ::GetWindowTextW(status, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    RECT rect{};
    ::GetClientRect(status, &rect);
    // Cut when wider than the line at the status line's font.
    const HDC dc = ::GetDC(status);
    const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(status, WM_GETFONT, 0, 0)));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), length, &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(status, dc);
    m_statusTipText = size.cx > rect.right - rect.left ? text : std::wstring();

    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = m_hWnd;
    tool.uId = kIdStatusLine;
    ::GetWindowRect(status, &tool.rect);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&tool.rect), 2);
    ::SendMessageW(m_statusTip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
    tool.lpszText = m_statusTipText.data();
    ::SendMessageW(m_statusTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}
