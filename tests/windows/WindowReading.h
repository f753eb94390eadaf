// What the Windows window tests and the window lab program share: serving
// the thread's message queue as the application's loop does, and reading a
// control's text and a list cell back as UTF-8.
#pragma once

#include "app/windows/CQAMO_IPDlg.h"
#include "app/windows/WideText.h"

#include <windows.h>
#include <commctrl.h>

#include <iterator>
#include <string>

namespace qamo::test {

// Serves the thread's queue; window (if any) sees each message first, as
// its dialog keys do in the application's loop.
inline void Pump(CQAMO_IPDlg* window) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (window && window->PreTranslateMessage(msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

inline std::string Text(HWND control) {
    wchar_t buffer[512] = {};
    ::SendMessageW(control, WM_GETTEXT, std::size(buffer), reinterpret_cast<LPARAM>(buffer));
    return Utf8FromWide(buffer);
}

inline std::string CellText(HWND list, int row, int column) {
    wchar_t buffer[256] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = static_cast<int>(std::size(buffer));
    ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return Utf8FromWide(buffer);
}

}  // namespace qamo::test
