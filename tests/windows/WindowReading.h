// What the Windows window tests and the window lab program share: serving
// the thread's message queue as the application's loop does, and reading a
// control's text and a list cell (ListCellText) back as UTF-8.
#pragma once

#include "app/windows/CQAMO_IPDlg.h"
#include "app/windows/ListViewText.h"
#include "net/WideText.h"

#include <windows.h>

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

}  // namespace qamo::test
