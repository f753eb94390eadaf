// qamo-ip-window-lab.exe: the Windows window over the real probes, driven
// in the demo LAN by tests/lab/wine-window-lab-check.sh. It scans the range
// FIRST..LAST with names and the service test, all rows shown, runs the
// server test of profile "Public", then ticks "Parallel suchen (schnell)"
// and scans the range again, and prints what the window shows:
//
//   row P S IP MAC NAME #RRGGBB   (one line per row of list 1015 after the
//                                  first scan, tab-separated, the colour as
//                                  the row is custom-drawn; the vendor column
//                                  is left out, as in the protocol)
//   field ID TEXT                 (the three server fields)
//   parallel-row P S IP MAC NAME #RRGGBB   (the rows after the parallel scan)
//   status TEXT                   (the status line at the end)
//
// With a folder as third argument it then widens the main window until the
// list shows all its columns (the frame can be dragged), keeps it, and after
// that the help window, on screen for a picture: it writes
// FOLDER/main.ready (and help.ready) with the window's place "W H X Y" and
// waits, serving the window, until FOLDER/main.taken (help.taken) exists.
// The place is that of the client area.
#include "WindowReading.h"
#include "app/windows/CQAMO_IPDlg.h"
#include "net/SystemProbes.h"
#include "net/WideText.h"
#include "scan/ResultRows.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using qamo::ListCellText;
using qamo::test::Pump;
using qamo::test::Text;

// Says where the window is and waits, serving it, until its picture is taken.
void HoldForPicture(CQAMO_IPDlg* main, HWND window, const std::string& folder, const std::string& name) {
    // A modal window is shown only once its loop runs idle: show it now.
    ::ShowWindow(window, SW_SHOW);
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump(main);
    // The client area: on a display without a window manager there is no
    // title bar to show.
    RECT frame{};
    ::GetClientRect(window, &frame);
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&frame), 2);
    {
        std::ofstream ready(folder + "/" + name + ".ready.tmp");
        ready << frame.right - frame.left << ' ' << frame.bottom - frame.top << ' ' << frame.left << ' '
              << frame.top << '\n';
    }
    std::rename((folder + "/" + name + ".ready.tmp").c_str(), (folder + "/" + name + ".ready").c_str());
    const std::string taken = folder + "/" + name + ".taken";
    while (!std::ifstream(taken)) {
        Pump(main);
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    }
}

// Serves the window, then prints the rows of list 1015, each line led by tag.
void PrintRows(CQAMO_IPDlg& window, HWND dialog, const char* tag) {
    Pump(&window);
    const HWND list = ::GetDlgItem(dialog, 1015);
    const int rows = ListView_GetItemCount(list);
    for (int row = 0; row < rows; ++row) {
        const qamo::RowDrawColours colours = window.ColourList().DrawColours(row);
        std::printf("%s\t%s\t%s\t%s\t%s\t%s\t#%02X%02X%02X\n", tag, ListCellText(list, row, 0).c_str(),
                    ListCellText(list, row, 1).c_str(), ListCellText(list, row, 2).c_str(),
                    ListCellText(list, row, 3).c_str(), ListCellText(list, row, 5).c_str(),
                    GetRValue(colours.background), GetGValue(colours.background),
                    GetBValue(colours.background));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FIRST LAST [PICTURE_FOLDER]\n", argv[0]);
        return 2;
    }
    INITCOMMONCONTROLSEX controls{sizeof controls,
                                  ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_INTERNET_CLASSES};
    ::InitCommonControlsEx(&controls);
    CQAMO_IPDlg window(std::make_unique<qamo::SystemProbes>());
    const HWND dialog = window.Create();
    if (!dialog) return 1;
    Pump(&window);

    const auto address = [](const char* text) {
        unsigned a = 0, b = 0, c = 0, d = 0;
        std::sscanf(text, "%u.%u.%u.%u", &a, &b, &c, &d);
        return static_cast<LPARAM>(MAKEIPADDRESS(a, b, c, d));
    };
    ::SendDlgItemMessageW(dialog, 1020, IPM_SETADDRESS, 0, address(argv[1]));
    ::SendDlgItemMessageW(dialog, 1021, IPM_SETADDRESS, 0, address(argv[2]));
    for (int id : {1024, 1027, 1032, 1033}) ::SendDlgItemMessageW(dialog, id, BM_SETCHECK, BST_CHECKED, 0);
    ::SendDlgItemMessageW(dialog, 1025, BM_CLICK, 0, 0);
    PrintRows(window, dialog, "row");
    ::SendDlgItemMessageW(dialog, 1007, BM_CLICK, 0, 0);
    Pump(&window);
    for (int id : {1008, 1009, 1010})
        std::printf("field\t%d\t%s\n", id, Text(::GetDlgItem(dialog, id)).c_str());
    ::SendDlgItemMessageW(dialog, 1038, BM_SETCHECK, BST_CHECKED, 0);
    ::SendDlgItemMessageW(dialog, 1025, BM_CLICK, 0, 0);
    PrintRows(window, dialog, "parallel-row");
    std::printf("status\t%s\n", Text(::GetDlgItem(dialog, 1026)).c_str());
    std::fflush(stdout);

    const HWND list = ::GetDlgItem(dialog, 1015);
    if (argc > 3) {
        const std::string folder = argv[3];
        // Wide enough for every column, as a user would drag it.
        int columns = 0;
        for (int column = 0; column < static_cast<int>(qamo::kResultColumnCount); ++column)
            columns += ListView_GetColumnWidth(list, column);
        RECT listClient{}, frame{};
        ::GetClientRect(list, &listClient);
        ::GetWindowRect(dialog, &frame);
        const int missing = columns + ::GetSystemMetrics(SM_CXVSCROLL) + 4 - listClient.right;
        if (missing > 0)
            ::SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left + missing,
                           frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
        // The list scrolled to its top, no row marked: the picture shows the first rows.
        ListView_EnsureVisible(list, 0, FALSE);
        HoldForPicture(&window, dialog, folder, "main");
        window.HelpDialog().SetShownHook([&](HWND help) {
            HoldForPicture(nullptr, help, folder, "help");
            ::PostMessageW(help, WM_COMMAND, IDCANCEL, 0);
        });
        window.OnHelpInfo();
    }
    return 0;
}
