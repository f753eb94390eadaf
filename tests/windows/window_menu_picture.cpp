// qamo-ip-window-menu-picture.exe: the Windows window over scripted probes
// (no network at all), after a range scan of a small made-up LAN, with the
// row menu open over a selected row, held on screen for a picture:
//
//   tools/wine-gui-run.sh --shell tests/windows/menu-picture.sh \
//       build-windows/tests/windows/qamo-ip-window-menu-picture.exe docs
//
// It writes FOLDER/menu.ready with the place of the window and its open menu
// together, "W H X Y" on the screen, and keeps the menu open until
// FOLDER/menu.taken exists; then it closes the menu and ends.
#include "WindowReading.h"
#include "app/windows/CQAMO_IPDlg.h"
#include "scan/ResultRows.h"
#include "support/FakeProbes.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

using qamo::test::Pump;

std::string g_folder;
int g_ticksShown = 0;  // timer ticks since the menu was first seen

// Runs inside the menu's own loop, which goes on drawing meanwhile: once the
// menu has been shown for a moment, says where window and menu are; once the
// picture is taken, closes the menu.
void CALLBACK HoldMenuForPicture(HWND, UINT, UINT_PTR timer, DWORD) {
    const HWND menuWindow = ::FindWindowW(L"#32768", nullptr);
    if (!menuWindow || !::IsWindowVisible(menuWindow)) return;
    if (++g_ticksShown == 5) {
        RECT menu{}, main{};
        ::GetWindowRect(menuWindow, &menu);
        const HWND owner = ::GetForegroundWindow();
        ::GetClientRect(owner, &main);
        ::MapWindowPoints(owner, nullptr, reinterpret_cast<POINT*>(&main), 2);
        RECT both{};
        ::UnionRect(&both, &menu, &main);
        {
            std::ofstream ready(g_folder + "/menu.ready.tmp");
            ready << both.right - both.left << ' ' << both.bottom - both.top << ' ' << both.left << ' '
                  << both.top << '\n';
        }
        std::rename((g_folder + "/menu.ready.tmp").c_str(), (g_folder + "/menu.ready").c_str());
    }
    // Taken, or given up after a minute.
    if (std::ifstream(g_folder + "/menu.taken") || g_ticksShown > 600) {
        ::KillTimer(nullptr, timer);
        ::EndMenu();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PICTURE_FOLDER\n", argv[0]);
        return 2;
    }
    g_folder = argv[1];
    INITCOMMONCONTROLSEX controls{sizeof controls,
                                  ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_INTERNET_CLASSES};
    ::InitCommonControlsEx(&controls);

    // The LAN of the README's pictures, made up: two devices of the maker,
    // a named PC, a printer with the service port open, the rest silent.
    auto probes = std::make_unique<qamo::FakeProbes>();
    probes->SetLocalHostName("techniker-pc");
    probes->SetLocalAddresses("192.168.1.20");
    probes->Host("192.168.1.20").mac = "02:10:00:00:00:20";
    probes->Answering("192.168.1.1", "02:10:00:00:00:01", "router.lab.invalid");
    probes->Answering("192.168.1.2", "02:10:00:00:00:02", "buero-pc.lab.invalid");
    probes->Answering("192.168.1.3", "02:3A:7D:00:00:03", "geraet.lab.invalid").openPorts = {"60117"};
    probes->Answering("192.168.1.4", "02:3A:7D:00:00:04");
    probes->Answering("192.168.1.7", "02:10:00:00:00:07", "drucker.lab.invalid").openPorts = {"60117"};
    probes->Answering("192.168.1.20", "02:10:00:00:00:20", "techniker-pc.lab.invalid");

    CQAMO_IPDlg window(std::move(probes));
    window.SetSleepFunction([](std::chrono::milliseconds) {});
    const HWND dialog = window.Create();
    if (!dialog) return 1;
    Pump(&window);
    ::SendDlgItemMessageW(dialog, 1020, IPM_SETADDRESS, 0, MAKEIPADDRESS(192, 168, 1, 1));
    ::SendDlgItemMessageW(dialog, 1021, IPM_SETADDRESS, 0, MAKEIPADDRESS(192, 168, 1, 12));
    for (int id : {1024, 1027, 1032, 1033}) ::SendDlgItemMessageW(dialog, id, BM_SETCHECK, BST_CHECKED, 0);
    ::SendDlgItemMessageW(dialog, 1025, BM_CLICK, 0, 0);
    Pump(&window);

    // Wide enough for every column, as a user would drag it.
    const HWND list = ::GetDlgItem(dialog, 1015);
    int columns = 0;
    for (int column = 0; column < static_cast<int>(qamo::kResultColumnCount); ++column)
        columns += ListView_GetColumnWidth(list, column);
    RECT listClient{}, frame{};
    ::GetClientRect(list, &listClient);
    ::GetWindowRect(dialog, &frame);
    const int missing = columns + ::GetSystemMetrics(SM_CXVSCROLL) + 4 - listClient.right;
    if (missing > 0)
        ::SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left + missing, frame.bottom - frame.top,
                       SWP_NOMOVE | SWP_NOZORDER);

    // The named PC's row selected, the menu opened as the menu key does.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ::SetFocus(list);
    ::ShowWindow(dialog, SW_SHOW);
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump(&window);
    ::SetTimer(nullptr, 0, 100, &HoldMenuForPicture);
    ::SendMessageW(dialog, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(-1, -1));
    Pump(&window);
    return std::ifstream(g_folder + "/menu.taken") ? 0 : 1;
}
