/*
 * Starts the common controls, creates the main window and pumps messages until it is destroyed;
 * either start-up failure ends in a message box and status 1.
 */
#include "app/windows/CQAMO_IPApp.h"

#include "app/windows/CQAMO_IPDlg.h"
#include "net/SystemProbes.h"

#include <windows.h>
#include <commctrl.h>

bool CQAMO_IPApp::InitCommonControls() {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    // The internet classes hold the IP address control, which the main dialog's address fields
    // use.
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_INTERNET_CLASSES;
    return ::InitCommonControlsEx(&controls) != FALSE;
}

int CQAMO_IPApp::Run() {
    if (!InitCommonControls()) {
        ::MessageBoxW(nullptr, L"Die Standardsteuerelemente konnten nicht gestartet werden.", L"QAMO-IP",
                      MB_OK | MB_ICONERROR);
        return 1;
    }
    CQAMO_IPDlg window(std::make_unique<qamo::SystemProbes>());
    window.SetWatchSupport(m_watch);
    // Destroying the window does not end a message loop; the posted WM_QUIT does.
    window.SetDestroyedHook([] { ::PostQuitMessage(0); });
    if (!window.Create()) {
        ::MessageBoxW(nullptr, L"Das Fenster konnte nicht geöffnet werden.", L"QAMO-IP",
                      MB_OK | MB_ICONERROR);
        return 1;
    }
    MSG msg;
    // GetMessageW returns 0 for WM_QUIT and -1 on an error; both end the loop.
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // A message used up here was already dispatched or replaced by another action, so it must
        // not be dispatched again.
        if (window.PreTranslateMessage(msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}
