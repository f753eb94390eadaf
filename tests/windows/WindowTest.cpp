// The Windows window under Wine, driven as a user would: controls found by
// their ids, buttons pressed with BM_CLICK (or mouse messages where the
// window's own loop must let them through), keys posted to the focused
// control, texts read back with WM_GETTEXT / LVM_GETITEMTEXT and colours with
// the messages the window answers when it paints (NM_CUSTOMDRAW for the
// rows, WM_CTLCOLORSTATIC for the coloured fields, TTN_GETDISPINFO for a
// cell's tooltip). The probes are scripted.
#include "WindowReading.h"
#include "app/windows/CQAMO_IPDlg.h"
#include "app/windows/DialogTemplateMemory.h"
#include "app/windows/ElidedText.h"
#include "app/windows/SaveFileDialog.h"
#include "layout/DialogTemplate.h"
#include "net/WideText.h"
#include "scan/ServerAddresses.h"
#include "scan/WatchText.h"
#include "support/FakeProbes.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>
#include <shellapi.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace qamo::test {
namespace {

// A small LAN: a device with its control service, a device without it, a
// named PC, a host with the service port open, the rest silent.
void ScriptLan(FakeProbes& probes) {
    probes.SetLocalAddresses("192.168.1.20");
    probes.Host("192.168.1.20").mac = "02:10:00:00:00:20";
    probes.Answering("192.168.1.2", "02:10:00:00:00:02", "buero-pc.lab.invalid");
    probes.Answering("192.168.1.3", "02:3A:7D:00:00:03", "geraet.lab.invalid").openPorts = {"60117"};
    probes.Answering("192.168.1.4", "02:3a:7d:00:00:04");
    probes.Answering("192.168.1.5", "02:10:00:00:00:05").openPorts = {"60117"};
}

// The argument that makes this test program end at once with a status: a
// real process that fails, for the protocol's editor.
constexpr wchar_t kExitWithArgument[] = L"--exit-with=";

HANDLE StartFailingProgram(int status) {
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine =
        L"\"" + std::wstring(self) + L"\" " + kExitWithArgument + std::to_wstring(status);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process))
        return nullptr;
    ::CloseHandle(process.hThread);
    return process.hProcess;
}

struct OpenWindow {
    FakeProbes* probes = nullptr;
    std::unique_ptr<CQAMO_IPDlg> window;
    HWND hwnd = nullptr;

    HWND Control(int id) const { return ::GetDlgItem(hwnd, id); }
    std::string TextOf(int id) const { return Text(Control(id)); }
    void Click(int id) const { ::SendMessageW(Control(id), BM_CLICK, 0, 0); }
    void Check(int id, bool on) const {
        ::SendMessageW(Control(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    void SetRange(unsigned firstLast, unsigned lastLast) const {
        ::SendMessageW(Control(1020), IPM_SETADDRESS, 0, MAKEIPADDRESS(192, 168, 1, firstLast));
        ::SendMessageW(Control(1021), IPM_SETADDRESS, 0, MAKEIPADDRESS(192, 168, 1, lastLast));
    }
    // Posts a key to the focused control and lets the window's loop take it.
    void PressKey(WPARAM key) const {
        ::PostMessageW(::GetFocus() ? ::GetFocus() : hwnd, WM_KEYDOWN, key, 1);
        Pump(window.get());
    }
    bool IsOpen() const { return ::IsWindow(hwnd) != FALSE; }
};

OpenWindow ShowMainWindow(const std::function<void(FakeProbes&)>& script = ScriptLan) {
    auto probes = std::make_unique<FakeProbes>();
    script(*probes);
    OpenWindow open;
    open.probes = probes.get();
    open.window = std::make_unique<CQAMO_IPDlg>(std::move(probes));
    open.window->SetSleepFunction([](std::chrono::milliseconds) {});
    open.hwnd = open.window->Create();
    Pump(open.window.get());
    return open;
}

struct Row {
    std::string p, s, ip, mac, vendor, name;
    COLORREF colour;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << row.p << ' ' << row.s << ' ' << row.ip << ' ' << row.mac << " [" << row.vendor << "] "
               << row.name << " #" << std::hex << row.colour;
}

// What the window answers when the list asks how to paint row `row`.
RowDrawColours CustomDrawColours(const OpenWindow& open, int row) {
    NMLVCUSTOMDRAW draw{};
    draw.nmcd.hdr.hwndFrom = open.Control(1015);
    draw.nmcd.hdr.idFrom = 1015;
    draw.nmcd.hdr.code = NM_CUSTOMDRAW;
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
    ::SendMessageW(open.hwnd, WM_NOTIFY, 1015, reinterpret_cast<LPARAM>(&draw));
    return {draw.clrText, draw.clrTextBk};
}

std::vector<Row> Rows(const OpenWindow& open) {
    const HWND list = open.Control(1015);
    std::vector<Row> rows;
    const int count = ListView_GetItemCount(list);
    rows.reserve(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r)
        rows.push_back({ListCellText(list, r, 0), ListCellText(list, r, 1), ListCellText(list, r, 2),
                        ListCellText(list, r, 3), ListCellText(list, r, 4), ListCellText(list, r, 5),
                        CustomDrawColours(open, r).background});
    return rows;
}

// The colours a coloured read-only field is painted with.
RowDrawColours FieldColours(HWND dialog, HWND field) {
    const HDC dc = ::GetDC(field);
    ::SendMessageW(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(field));
    const RowDrawColours colours{::GetTextColor(dc), ::GetBkColor(dc)};
    ::ReleaseDC(field, dc);
    return colours;
}

std::string Describe(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) +
           "," + std::to_string(r.bottom) + ")";
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Where the table puts a control, in the dialog's client pixels: place and
// size are converted one by one, as the dialog manager does.
RECT TableRect(HWND dialog, const ControlTemplate& control) {
    RECT units{control.x, control.y, control.width, control.height};
    ::MapDialogRect(dialog, &units);
    return {units.left, units.top, units.left + units.right, units.top + units.bottom};
}

// A drop-down combo box keeps its closed height (the table's height is that
// of the open list); an etched line is as thin as the theme draws it and may
// end a pixel or two off.
bool SamePlace(const ControlTemplate& control, const RECT& actual, const RECT& table) {
    switch (control.kind) {
    case ControlKind::ComboDropDown:
        return actual.left == table.left && actual.top == table.top && actual.right == table.right;
    case ControlKind::EtchedLine: {
        const long length =
            control.width > control.height ? actual.right - table.right : actual.bottom - table.bottom;
        return actual.left == table.left && actual.top == table.top && length >= -2 && length <= 2;
    }
    default:
        return SameRect(actual, table);
    }
}

RECT ClientRectOf(HWND dialog, HWND control) {
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::string ClassOf(HWND control) {
    wchar_t name[64] = {};
    ::GetClassNameW(control, name, static_cast<int>(std::size(name)));
    return Utf8FromWide(name);
}

// Every control of a table is there with its id, kind, text and place, in
// table order (the tab order) — except the ones named in `moved`.
void ExpectLayoutOfTable(HWND dialog, const DialogTemplate& table, const std::vector<int>& moved,
                         const std::vector<int>& textSetLater) {
    HWND child = ::GetWindow(dialog, GW_CHILD);
    for (const ControlTemplate& control : table.controls) {
        SCOPED_TRACE("control " + std::to_string(control.id));
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(::GetDlgCtrlID(child), control.id) << "template order";
        const HWND found = ::GetDlgItem(dialog, control.id);
        ASSERT_NE(found, nullptr);
        const std::wstring expectedClass = ControlClassFor(control).className;
        EXPECT_EQ(ClassOf(found), Utf8FromWide(expectedClass.c_str())) << "class";
        if (std::find(moved.begin(), moved.end(), control.id) == moved.end()) {
            EXPECT_TRUE(SamePlace(control, ClientRectOf(dialog, found), TableRect(dialog, control)))
                << "place " << Describe(ClientRectOf(dialog, found)) << " instead of "
                << Describe(TableRect(dialog, control));
        }
        const bool labelOrButton = control.kind == ControlKind::Label ||
                                   control.kind == ControlKind::PushButton ||
                                   control.kind == ControlKind::CheckBox;
        if (labelOrButton &&
            std::find(textSetLater.begin(), textSetLater.end(), control.id) == textSetLater.end()) {
            EXPECT_EQ(Text(found), control.text);
        }
        child = ::GetWindow(child, GW_HWNDNEXT);
    }
}

TEST(WindowsMainWindow, IsBuiltFromTheSharedTable) {
    const OpenWindow open = ShowMainWindow();
    // 1015 takes the place of the plain list 1037; the status line gets its text.
    ExpectLayoutOfTable(open.hwnd, MainDialogTemplate(), {1015}, {1026});
    const auto& controls = MainDialogTemplate().controls;
    const auto plainList = std::find_if(controls.begin(), controls.end(),
                                        [](const auto& control) { return control.id == 1037; });
    ASSERT_NE(plainList, controls.end());
    EXPECT_TRUE(SameRect(ClientRectOf(open.hwnd, open.Control(1015)), TableRect(open.hwnd, *plainList)));
    EXPECT_FALSE(::IsWindowVisible(open.Control(1037)));
    EXPECT_FALSE(::IsWindowVisible(open.Control(1012)));
    EXPECT_FALSE(::IsWindowVisible(open.Control(1036)));
    // The window gave up the width of the second list: nothing reaches past it.
    RECT client{};
    ::GetClientRect(open.hwnd, &client);
    RECT beenden = ClientRectOf(open.hwnd, open.Control(2));
    EXPECT_LE(beenden.right, client.right);
    EXPECT_LE(ClientRectOf(open.hwnd, open.Control(1015)).right, client.right);
}

TEST(WindowsMainWindow, ShowsThisPcAndTheStartTexts) {
    const OpenWindow open = ShowMainWindow();
    EXPECT_EQ(open.TextOf(1014), "192.168.1.20");
    EXPECT_EQ(open.TextOf(1005), "02:10:00:00:00:20");
    EXPECT_EQ(open.TextOf(1026), "Programminfo");
    EXPECT_EQ(open.TextOf(1017), "5");
    EXPECT_EQ(open.TextOf(1031), "Public");
    DWORD first = 0, last = 0;
    ::SendMessageW(open.Control(1020), IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&first));
    ::SendMessageW(open.Control(1021), IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&last));
    EXPECT_EQ(first, static_cast<DWORD>(MAKEIPADDRESS(192, 168, 1, 1)));
    EXPECT_EQ(last, static_cast<DWORD>(MAKEIPADDRESS(192, 168, 1, 254)));
    const Palette palette;
    const std::pair<int, const char*> fields[] = {
        {1008, "Test Varno offen"}, {1009, "Test Ostrum offen"}, {1010, "Test Download offen"}};
    for (const auto& [id, text] : fields) {
        EXPECT_EQ(open.TextOf(id), text);
        EXPECT_EQ(FieldColours(open.hwnd, open.Control(id)).background, palette.ColourNeutral) << id;
    }
    EXPECT_EQ(::GetFocus(), open.Control(1007));
}

TEST(WindowsMainWindow, RangeScanShowsEveryAddressWithItsTextsAndColour) {
    const OpenWindow open = ShowMainWindow();
    for (int id : {1024, 1027, 1032, 1033}) open.Check(id, true);
    open.SetRange(1, 6);
    open.Click(1025);

    const Palette p;
    const std::string local = "lokal verwaltet";
    const std::vector<Row> expected = {
        {"0", "0", "192.168.1.1", "", "", "", p.ColourFree},
        {"1", "0", "192.168.1.2", "02:10:00:00:00:02", local, "buero-pc.lab.invalid", p.ColourOccupied},
        {"1", "1", "192.168.1.3", "02:3A:7D:00:00:03", local, "", p.ColourDeviceService},
        {"1", "0", "192.168.1.4", "02:3a:7d:00:00:04", local, "", p.ColourDevice},
        {"1", "1", "192.168.1.5", "02:10:00:00:00:05", local, "", p.ColourDeviceService},
        {"0", "0", "192.168.1.6", "", "", "", p.ColourFree},
    };
    EXPECT_EQ(Rows(open), expected);
    EXPECT_EQ(CustomDrawColours(open, 1).text, static_cast<COLORREF>(RGB(0, 0, 0)));
    // The one-at-a-time scan ends with the parallel scan's summary.
    EXPECT_TRUE(std::regex_match(open.TextOf(1026), std::regex("6 Adressen in [0-9]+,[0-9] s: 4 erreichbar")))
        << open.TextOf(1026);
    EXPECT_EQ(open.window->State().m_workModeText, "IP Bereichssuche von: 192.168.1.1 bis: 192.168.1.6");
    // The hidden plain list carries the same rows without colours.
    ASSERT_EQ(ListView_GetItemCount(open.Control(1037)), 6);
    EXPECT_EQ(ListCellText(open.Control(1037), 1, 5), "buero-pc.lab.invalid");
    EXPECT_EQ(::GetFocus(), open.Control(1032));
}

bool IsTicked(const OpenWindow& open, int id) {
    return ::SendMessageW(open.Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// 1038 "Parallel suchen (schnell)", unticked at the start: ticked, both
// searches go through the sweep, with the same rows and colours, and the
// status line ends with the sweep's summary.
TEST(WindowsMainWindow, ParallelBoxSwitchesTheModeWithTheSameRows) {
    const OpenWindow open = ShowMainWindow();
    EXPECT_EQ(open.TextOf(1038), "Parallel suchen (schnell)");
    EXPECT_FALSE(IsTicked(open, 1038)) << "unticked at every start";
    for (int id : {1024, 1027, 1032, 1033}) open.Check(id, true);
    open.SetRange(1, 6);
    open.Click(1025);
    const std::vector<Row> oneAtATime = Rows(open);
    ASSERT_EQ(oneAtATime.size(), 6u);
    EXPECT_TRUE(open.probes->sweep.Sweeps().empty());

    open.Click(1038);
    ASSERT_TRUE(IsTicked(open, 1038));
    open.Click(1025);
    EXPECT_EQ(Rows(open), oneAtATime);
    ASSERT_EQ(open.probes->sweep.Sweeps().size(), 1u) << "all six addresses in one sweep";
    EXPECT_EQ(open.probes->sweep.Sweeps()[0].size(), 6u);
    const std::string summary = open.TextOf(1026);
    EXPECT_EQ(summary.rfind("6 Adressen in ", 0), 0u) << summary;
    EXPECT_TRUE(summary.ends_with(" s: 4 erreichbar")) << summary;
    EXPECT_EQ(open.window->State().m_workModeText, "IP Bereichssuche von: 192.168.1.1 bis: 192.168.1.6");
    for (int id : {1022, 1025, 1030}) EXPECT_TRUE(::IsWindowEnabled(open.Control(id))) << id;

    // The free search follows the box too: one batch from this PC's .20 on.
    ::SetWindowTextW(open.Control(1017), L"2");
    open.Click(1022);
    EXPECT_EQ(open.probes->sweep.Sweeps().size(), 2u);
    std::vector<std::string> ips;
    for (const Row& row : Rows(open)) ips.push_back(row.ip);
    EXPECT_EQ(ips, (std::vector<std::string>{"192.168.1.21", "192.168.1.22"}));
    EXPECT_TRUE(open.TextOf(1026).ends_with(" s: 2 frei, 0 erreichbar")) << open.TextOf(1026);
    for (int id : {1022, 1025, 1030}) EXPECT_TRUE(::IsWindowEnabled(open.Control(id))) << id;
}

TEST(WindowsMainWindow, FilterBoxesAndRefillChangeTheRows) {
    const OpenWindow open = ShowMainWindow();
    open.Check(1032, true);
    open.SetRange(1, 6);
    open.Click(1025);
    EXPECT_EQ(Rows(open).size(), 4u) << "reachable hosts only";

    struct Case {
        bool reachable, free, devices;
        std::vector<std::string> ips;
    };
    const Case cases[] = {
        {false, true, false, {"192.168.1.1", "192.168.1.6"}},
        {true, true, true, {"192.168.1.3", "192.168.1.4"}},
        {false, false, false, {}},
    };
    for (const Case& c : cases) {
        open.Check(1032, c.reachable);
        open.Check(1033, c.free);
        open.Check(1034, c.devices);
        open.Click(1030);
        std::vector<std::string> ips;
        for (const Row& row : Rows(open)) ips.push_back(row.ip);
        EXPECT_EQ(ips, c.ips);
    }
}

// One text per address one at a time, with its number; the sweep's progress
// in parallel (the scripted sweep sends all three before it reports an
// outcome). Every other command button is off; the search's own reads
// "Anhalten" and stays on.
TEST(WindowsMainWindow, ButtonsAreDisabledWhileProbingAndTheStatusLineFollows) {
    struct Case {
        bool parallel;
        std::vector<std::string> statusDuringProbe;
    };
    const Case cases[] = {
        {false,
         {"Teste IP: 192.168.1.1 (1/3)", "Teste IP: 192.168.1.2 (2/3)", "Teste IP: 192.168.1.3 (3/3)"}},
        {true, std::vector<std::string>(3, "Teste 3 Adressen: 0 fertig, 0 erreichbar")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parallel ? "parallel" : "one at a time");
        const OpenWindow open = ShowMainWindow();
        std::vector<bool> enabledDuringProbe;
        std::vector<std::string> statusDuringProbe;
        std::vector<std::string> searchButtonDuringProbe;
        open.probes->onCall = [&](const std::string& call) {
            if (call.rfind("Ping ", 0) != 0) return;
            // Asked from the worker: the window answers while the probe "blocks".
            // Every command button: also "Test Varno / Ostrum", "Protokoll
            // erzeugen" and "Speichern unter…".
            bool anyEnabled = false;
            for (int id : {1007, 1022, 1030, 1059, 1063})
                anyEnabled |= ::IsWindowEnabled(open.Control(id)) != FALSE;
            enabledDuringProbe.push_back(anyEnabled);
            statusDuringProbe.push_back(Text(open.Control(1026)));
            searchButtonDuringProbe.push_back(::IsWindowEnabled(open.Control(1025)) ? Text(open.Control(1025))
                                                                                    : "(disabled)");
        };
        open.Check(1038, c.parallel);
        open.SetRange(1, 3);
        open.Click(1025);
        EXPECT_EQ(enabledDuringProbe, (std::vector<bool>{false, false, false}));
        EXPECT_EQ(statusDuringProbe, c.statusDuringProbe);
        EXPECT_EQ(searchButtonDuringProbe, std::vector<std::string>(3, "Anhalten"));
        EXPECT_EQ(open.TextOf(1025), "IP Bereich durchsuchen");
        for (int id : {1007, 1022, 1025, 1030, 1059, 1063})
            EXPECT_TRUE(::IsWindowEnabled(open.Control(id))) << id;
    }
}

// A click as the mouse makes it: button down and up at the control's centre,
// posted to its queue (so that the window's own loop must let them through).
void PostMouseClick(HWND control, POINT at) {
    ::PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ::PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

POINT CentreOf(HWND control) {
    RECT client{};
    ::GetClientRect(control, &client);
    return {(client.left + client.right) / 2, (client.top + client.bottom) / 2};
}

// The search's own button, pressed with the mouse while the search runs,
// stops it: the rows probed so far stay, the status line says how far it
// got, and the window stays open. The first rows are in the list already
// while the search runs.
TEST(WindowsMainWindow, TheSearchsOwnButtonStopsItAndKeepsTheRows) {
    struct Case {
        int button;
        bool parallel;
        const char* label;
        const char* status;  // a regular expression
    };
    const Case cases[] = {
        {1025, false, "IP Bereich durchsuchen", "Angehalten nach (\\d+) von 200 Adressen"},
        {1022, false, "Suchen nach freien IPs", "Angehalten nach (\\d+) Adressen: .*"},
        {1025, true, "IP Bereich durchsuchen", "Angehalten nach (\\d+) von 200 Adressen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + (c.parallel ? ", parallel" : ""));
        const OpenWindow open = ShowMainWindow();
        for (int id : {1032, 1033}) open.Check(id, true);
        open.Check(1038, c.parallel);
        ::SetWindowTextW(open.Control(1017), L"200");
        open.SetRange(1, 200);
        int pings = 0;
        int rowsWhileRunning = -1;
        bool stopped = false;
        open.probes->onCall = [&](const std::string& call) {
            if (call.rfind("Ping ", 0) != 0 || ++pings != 3) return;
            rowsWhileRunning = ListView_GetItemCount(open.Control(1015));
            PostMouseClick(open.Control(c.button), CentreOf(open.Control(c.button)));
            // Round trips through the window's queue until it has taken the
            // click (each one lets its loop take the next message).
            for (int trip = 0; trip < 50 && !open.window->StopRequested(); ++trip)
                ::SendMessageW(open.hwnd, WM_NULL, 0, 0);
            stopped = open.window->StopRequested();
        };
        open.Click(c.button);
        Pump(open.window.get());
        ASSERT_TRUE(open.IsOpen());
        EXPECT_TRUE(stopped);
        if (!c.parallel) {
            EXPECT_EQ(rowsWhileRunning, 2) << "the first two addresses are in the list";
        }
        std::smatch kept;
        const std::string status = open.TextOf(1026);
        ASSERT_TRUE(std::regex_match(status, kept, std::regex(c.status))) << status;
        EXPECT_LT(pings, 200);
        EXPECT_EQ(std::stoul(kept[1]), open.window->State().m_hosts.size()) << status;
        EXPECT_EQ(Rows(open).size(), open.window->State().m_hosts.size()) << "every kept row is shown";
        EXPECT_EQ(open.TextOf(c.button), c.label);
        for (int id : {1007, 1022, 1025, 1030, 1059, 1063})
            EXPECT_TRUE(::IsWindowEnabled(open.Control(id))) << id;
    }
}

// "Beobachten" sweeps the range again at each pause; a click on the box
// meanwhile (let through like "Anhalten") ends it, and the rows stay, the
// host that came after the first sweep marked "neu".
TEST(WindowsMainWindow, BeobachtenWatchesUntilItsBoxIsClickedAgainAndKeepsTheRows) {
    const OpenWindow open = ShowMainWindow([](FakeProbes& probes) {
        probes.SetLocalAddresses("192.168.1.20");
        probes.Answering("192.168.1.2", "02:10:00:00:00:02");
    });
    for (int id : {1032, 1033}) open.Check(id, true);
    open.SetRange(1, 5);
    const WatchTime start = WatchTime{} + std::chrono::hours(1000);
    WatchTime now = start;
    int pauses = 0;
    bool stopped = false;
    bool buttonLive = false;
    WatchSupport support;
    support.clock = [&] { return now; };
    support.localNetworks = [] { return std::vector<LocalNetwork>{*ParseLocalNetwork("192.168.1.20/24")}; };
    support.wait = [&](std::chrono::milliseconds pause, std::stop_token) {
        now += pause;
        if (++pauses == 1) {
            open.probes->Answering("192.168.1.4", "02:3A:7D:00:00:04");
            return;
        }
        buttonLive = ::IsWindowEnabled(open.Control(1025)) && open.TextOf(1025) == "Anhalten";
        PostMouseClick(open.Control(1064), CentreOf(open.Control(1064)));
        for (int trip = 0; trip < 50 && !open.window->StopRequested(); ++trip)
            ::SendMessageW(open.hwnd, WM_NULL, 0, 0);
        stopped = open.window->StopRequested();
    };
    open.window->SetWatchSupport(support);
    open.Click(1064);  // returns once the watch has ended
    Pump(open.window.get());

    EXPECT_TRUE(stopped);
    EXPECT_TRUE(buttonLive);
    EXPECT_EQ(pauses, 2);
    EXPECT_EQ(::IsDlgButtonChecked(open.hwnd, 1064), BST_UNCHECKED);
    EXPECT_EQ(open.TextOf(1026), "Beobachtung beendet: 2 Geräte gesehen");
    EXPECT_EQ(open.TextOf(1025), "IP Bereich durchsuchen");
    const std::vector<Row> rows = Rows(open);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[1].ip, "192.168.1.4");
    EXPECT_EQ(rows[1].name, "neu " + WatchClockText(start + std::chrono::seconds(5)));
    EXPECT_EQ(rows[0].name, "");
    for (int id : {1007, 1022, 1025, 1030, 1059, 1063})
        EXPECT_TRUE(::IsWindowEnabled(open.Control(id))) << id;
}

// In both modes (1038 unticked and ticked).
TEST(WindowsMainWindow, AFailingSearchGivesTheButtonsBackAndSaysSo) {
    for (bool parallel : {false, true}) {
        SCOPED_TRACE(parallel ? "parallel" : "one at a time");
        const OpenWindow open = ShowMainWindow();
        open.probes->onCall = [](const std::string& call) {
            if (call.rfind("ResolveHostName", 0) == 0) throw std::runtime_error("resolver gone");
        };
        open.Check(1024, true);
        open.Check(1038, parallel);
        open.SetRange(1, 3);
        open.Click(1025);
        EXPECT_EQ(open.TextOf(1026).rfind("Fehler bei der Suche", 0), 0u) << open.TextOf(1026);
        for (int id : {1022, 1025, 1030}) EXPECT_TRUE(::IsWindowEnabled(open.Control(id))) << id;
        // Only what was probed to the end is shown; the rest is not claimed
        // free. The sweep may stop before it has reported .1, so in parallel
        // .1 may be missing too.
        const HostTable& hosts = open.window->State().m_hosts;
        if (!parallel) {
            EXPECT_EQ(hosts.size(), 1u);
        }
        ASSERT_LE(hosts.size(), 1u);
        if (!hosts.empty()) {
            EXPECT_EQ(hosts[0].ip, "192.168.1.1");
        }
        EXPECT_TRUE(open.IsOpen());
    }
}

// Presses that do not come from the mouse (a script, an accessibility
// tool) are turned away too while a search runs.
TEST(WindowsMainWindow, NoOtherCommandGetsInWhileASearchRuns) {
    const OpenWindow open = ShowMainWindow();
    bool pressed = false;
    open.window->SetEditorLauncher([](const std::wstring&) -> HANDLE {
        ADD_FAILURE() << "no protocol during a search";
        return nullptr;
    });
    open.probes->onCall = [&](const std::string& call) {
        if (pressed || call != "Ping 192.168.1.2 500") return;
        pressed = true;
        for (int id : {1007, 1059}) ::SendMessageW(open.hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    };
    open.SetRange(1, 3);
    open.Click(1025);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(open.probes->CallsStartingWith("TestTcpPort").empty()) << "no server test started";
    EXPECT_EQ(open.window->State().m_hosts.size(), 3u);
    EXPECT_TRUE(open.IsOpen());
}

TEST(WindowsMainWindow, ALinkLostDuringTheSearchIsReportedInTheStatusLine) {
    const OpenWindow open = ShowMainWindow();
    LinkState up;
    up.known = true;
    up.interfaceName = "Ethernet";
    up.carrier = true;
    LinkState bounced = up;
    bounced.carrierChanges = 2;
    open.probes->linkStates = {up, bounced};
    open.SetRange(1, 3);
    const std::size_t linkReads = open.probes->CallsStartingWith("GetLinkState 192.168.1.20").size();
    open.Click(1025);
    EXPECT_EQ(open.TextOf(1026),
              "Netzwerkverbindung (Ethernet) während der Suche unterbrochen: Ergebnis nicht zuverlässig");
    EXPECT_EQ(open.probes->CallsStartingWith("GetLinkState 192.168.1.20").size() - linkReads, 2u)
        << "before and after";

    open.probes->linkStates = {up, up};
    open.Check(1032, true);
    open.Click(1025);
    EXPECT_TRUE(std::regex_match(open.TextOf(1026), std::regex("3 Adressen in [0-9]+,[0-9] s: 2 erreichbar")))
        << open.TextOf(1026);
}

TEST(WindowsMainWindow, TooLargeRangeIsRefusedWithoutAProbe) {
    const OpenWindow open = ShowMainWindow();
    ::SendMessageW(open.Control(1020), IPM_SETADDRESS, 0, MAKEIPADDRESS(10, 0, 0, 0));
    ::SendMessageW(open.Control(1021), IPM_SETADDRESS, 0, MAKEIPADDRESS(10, 255, 255, 255));
    open.probes->ClearCalls();
    open.Click(1025);
    EXPECT_TRUE(open.probes->CallsStartingWith("Ping ").empty());
    EXPECT_EQ(open.TextOf(1026).rfind("Bereich zu groß: ", 0), 0u) << open.TextOf(1026);
}

TEST(WindowsMainWindow, FreeSearchFromTheOwnAddressFindsTheWantedCount) {
    const OpenWindow open = ShowMainWindow();
    ::SetWindowTextW(open.Control(1017), L"3");
    open.Check(1033, true);
    open.Click(1022);
    std::vector<std::string> ips;
    for (const Row& row : Rows(open)) ips.push_back(row.ip);
    EXPECT_EQ(ips, (std::vector<std::string>{"192.168.1.21", "192.168.1.22", "192.168.1.23"}));
}

// Closing while a search runs: the search stops at once and the window
// closes when it has ended; nothing else gets in. The three ways meet in one
// close request, which a parallel search honours as well.
TEST(WindowsMainWindow, BeendenCloseBoxOrEscDuringASearchStopItAndClose) {
    enum class How { Beenden, CloseMessage, EscKey };
    const std::pair<bool, How> cases[] = {
        {false, How::Beenden}, {false, How::CloseMessage}, {false, How::EscKey}, {true, How::Beenden}};
    for (const auto& [parallel, how] : cases) {
        SCOPED_TRACE(std::string(parallel ? "parallel, " : "one at a time, ") +
                     std::to_string(static_cast<int>(how)));
        const OpenWindow open = ShowMainWindow();
        open.Check(1038, parallel);
        int pings = 0;
        open.probes->onCall = [&](const std::string& call) {
            if (call.rfind("Ping ", 0) != 0 || ++pings != 1) return;
            // Another command is turned away meanwhile.
            ::SendMessageW(open.hwnd, WM_COMMAND, MAKEWPARAM(1030, BN_CLICKED), 0);
            switch (how) {
            case How::Beenden:
                ::SendMessageW(open.Control(2), BM_CLICK, 0, 0);
                break;
            case How::CloseMessage:
                ::SendMessageW(open.hwnd, WM_CLOSE, 0, 0);
                break;
            case How::EscKey:
                ::PostMessageW(open.Control(1015), WM_KEYDOWN, VK_ESCAPE, 1);
                // Round trips through the window's queue until its loop has
                // taken the posted key (each one lets it take the next message).
                for (int trip = 0; trip < 50 && !open.window->StopRequested(); ++trip)
                    ::SendMessageW(open.hwnd, WM_NULL, 0, 0);
                break;
            }
        };
        open.SetRange(1, 200);
        open.Click(1025);
        Pump(open.window.get());
        EXPECT_FALSE(open.IsOpen());
        EXPECT_LT(pings, 5);
    }
}

// Closing during the server test does not wait for the whole test: the
// services still to come are not probed.
TEST(WindowsMainWindow, BeendenDuringTheServerTestStopsItAndCloses) {
    const OpenWindow open = ShowMainWindow();
    bool pressed = false;
    open.probes->onCall = [&](const std::string& call) {
        if (pressed || call.rfind("Ping ", 0) != 0) return;
        pressed = true;
        ::SendMessageW(open.Control(2), BM_CLICK, 0, 0);
    };
    open.probes->ClearCalls();
    open.Click(1007);
    Pump(open.window.get());
    ASSERT_TRUE(pressed);
    EXPECT_EQ(open.probes->CallsStartingWith("Ping").size(), 1u) << "no further server was probed";
    EXPECT_FALSE(open.IsOpen());
}

TEST(WindowsMainWindow, EnterDoesNothingAndEscCloses) {
    const OpenWindow open = ShowMainWindow();
    ::SetFocus(open.Control(1032));
    open.PressKey(VK_RETURN);
    EXPECT_TRUE(open.IsOpen());
    EXPECT_EQ(open.probes->CallsStartingWith("Ping ").size(), 0u);
    open.PressKey(VK_ESCAPE);
    EXPECT_FALSE(open.IsOpen());
}

TEST(WindowsMainWindow, ServerTestShowsTheOutcomeOfEachService) {
    const OpenWindow open = ShowMainWindow([](FakeProbes& probes) {
        ScriptLan(probes);
        probes.Answering(PUBLIC_VARNO_ADDRESS).openPorts = {"9553"};
        probes.Answering(PUBLIC_OSTRUM_ADDRESS).openPorts = {"9554"};
    });
    open.Click(1007);
    const Palette p;
    const std::tuple<int, const char*, Colorref> fields[] = {
        {1008, "Varno Port 9553 IO", p.ColourFree},
        {1009, "Ostrum Port 9547 ERROR", p.ColourDevice},
        {1010, "Download Port 9554 IO", p.ColourFree},
    };
    for (const auto& [id, text, colour] : fields) {
        EXPECT_EQ(open.TextOf(id), text);
        EXPECT_EQ(FieldColours(open.hwnd, open.Control(id)).background, colour) << id;
        EXPECT_EQ(FieldColours(open.hwnd, open.Control(id)).text, static_cast<COLORREF>(RGB(0, 0, 0))) << id;
    }
    EXPECT_TRUE(::IsWindowEnabled(open.Control(1007)));
}

TEST(WindowsMainWindow, ProtocolIsShownFromAPrivateFolderAndDeletedAfterwards) {
    const OpenWindow open = ShowMainWindow();
    open.Check(1032, true);
    open.SetRange(1, 3);
    open.Click(1025);
    open.window->SetClock([] { return ProtocolTime{16, 12, 2026, 9, 5}; });
    std::wstring shownPath;
    std::string shownBytes;
    open.window->SetEditorLauncher([&](const std::wstring& path) -> HANDLE {
        shownPath = path;
        const HANDLE file =
            ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        char buffer[4096];
        DWORD read = 0;
        if (file != INVALID_HANDLE_VALUE) {
            ::ReadFile(file, buffer, sizeof buffer, &read, nullptr);
            ::CloseHandle(file);
        }
        shownBytes.assign(buffer, read);
        // An "editor" that has already ended.
        return ::CreateEventW(nullptr, TRUE, TRUE, nullptr);
    });
    open.Click(1059);

    ASSERT_FALSE(shownPath.empty());
    const std::wstring folder = shownPath.substr(0, shownPath.rfind(L'\\'));
    EXPECT_NE(folder.find(L"\\qamo-ip-"), std::wstring::npos);
    EXPECT_EQ(shownBytes.rfind("QAMO_IP Protokoll\t\t vom: 16.12.2026 09:05\r\n", 0), 0u) << shownBytes;
    EXPECT_NE(shownBytes.find("1\t0\t192.168.1.2\t02:10:00:00:00:02"), std::string::npos) << shownBytes;
    EXPECT_EQ(::GetFileAttributesW(shownPath.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(::GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
}

// The program that shows the protocol cannot be started, or ends with a
// failure status: the status line says so, and neither file nor folder stays.
TEST(WindowsMainWindow, AnEditorThatFailsLeavesNoFileAndTheStatusLineSaysWhy) {
    struct Case {
        bool starts;
        const char* status;
    };
    const Case cases[] = {
        {false, "Protokoll: Editor \"notepad.exe\" konnte nicht gestartet werden"},
        {true, "Protokoll: Editor \"notepad.exe\" endete mit Fehler (Status 3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const OpenWindow open = ShowMainWindow();
        std::wstring shownPath;
        open.window->SetEditorLauncher([&](const std::wstring& path) -> HANDLE {
            shownPath = path;
            return c.starts ? StartFailingProgram(3) : nullptr;
        });
        open.Click(1059);
        ASSERT_FALSE(shownPath.empty());
        EXPECT_EQ(open.TextOf(1026), c.status);
        EXPECT_EQ(::GetFileAttributesW(shownPath.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(::GetFileAttributesW(shownPath.substr(0, shownPath.rfind(L'\\')).c_str()),
                  INVALID_FILE_ATTRIBUTES);
        for (int id : {1007, 1022, 1025, 1030, 1059}) EXPECT_TRUE(::IsWindowEnabled(open.Control(id))) << id;
    }
}

// What the list shows as a cell's tooltip: the mouse moved onto the cell
// (the list scrolled sideways to it first), then the question the tooltip
// control asks when it is about to show.
std::string ToolTipOfCell(const OpenWindow& open, int row, int column) {
    const HWND list = open.Control(1015);
    RECT client{}, cell{};
    ::GetClientRect(list, &client);
    ListView_GetSubItemRect(list, row, column, column == 0 ? LVIR_LABEL : LVIR_BOUNDS, &cell);
    if (cell.left < client.left || cell.right > client.right) {
        ListView_Scroll(list, cell.left - client.left, 0);
        ListView_GetSubItemRect(list, row, column, column == 0 ? LVIR_LABEL : LVIR_BOUNDS, &cell);
    }
    ::SendMessageW(list, WM_MOUSEMOVE, 0,
                   MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = open.window->ColourListTips().ToolTipWindow();
    info.hdr.idFrom = 1;
    info.hdr.code = TTN_GETDISPINFOW;
    ::SendMessageW(list, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&info));
    if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKW) return Utf8FromWide(info.lpszText);
    return Utf8FromWide(info.szText);
}

// A name wider than its column ends in "…" where the list draws it, and the
// whole name is the cell's tooltip; the vendor cell tells its vendor, and a
// cell with nothing more to say has no tooltip.
TEST(WindowsMainWindow, NarrowCellsEndInAnEllipsisAndTellTheWholeTextAsTooltip) {
    const std::string longName = "ein-sehr-langer-rechnername-im-ersten-stock.lab.invalid";
    const OpenWindow open = ShowMainWindow([&](FakeProbes& probes) {
        ScriptLan(probes);
        probes.Host("192.168.1.2").name = longName;
    });
    for (int id : {1024, 1032, 1033}) open.Check(id, true);
    open.SetRange(1, 3);
    open.Click(1025);
    ASSERT_EQ(Rows(open).size(), 3u);
    EXPECT_EQ(ListCellText(open.Control(1015), 1, 5), longName) << "the cell keeps the whole name";
    const std::wstring shown = open.window->ColourList().ShownCellText(1, 5);
    EXPECT_TRUE(shown.ends_with(L"\u2026")) << Utf8FromWide(shown.c_str());
    EXPECT_EQ(WideFromUtf8(longName).rfind(shown.substr(0, shown.size() - 1), 0), 0u)
        << "a start of the name";
    EXPECT_EQ(open.window->ColourList().ShownCellText(1, 2), L"192.168.1.2") << "what fits stays whole";

    EXPECT_EQ(ToolTipOfCell(open, 1, 5), longName + " (Quelle: DNS)");
    EXPECT_EQ(ToolTipOfCell(open, 1, 4), "lokal verwaltet");
    EXPECT_EQ(ToolTipOfCell(open, 1, 2), "");
    EXPECT_EQ(ToolTipOfCell(open, 0, 5), "") << "a free address with nothing else seen";
}

// Cut between characters only: never inside a surrogate pair or before a
// combining mark; every character is 10 pixels wide, a mark 0.
TEST(WindowsElidedText, CutsBetweenCharactersAndEndsInAnEllipsis) {
    const TextWidth measure = [](std::wstring_view text) {
        int width = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const wchar_t c = text[i];
            if ((c >= 0xDC00 && c <= 0xDFFF) || (c >= 0x0300 && c <= 0x036F)) continue;
            width += 10;
        }
        return width;
    };
    const std::tuple<std::wstring, int, std::wstring> cases[] = {
        {L"abcdef", 60, L"abcdef"},
        {L"abcdef", 59, L"abcd\u2026"},
        {L"abcdef", 20, L"a\u2026"},
        {L"abcdef", 5, L"\u2026"},
        {L"", 0, L""},
        {L"ab cdef", 40, L"ab\u2026"},         // no space before the ellipsis
        {L"ab\U0001F600cd", 30, L"ab\u2026"},  // the pair is not split
        {L"ab\U0001F600cd", 40, L"ab\U0001F600\u2026"},
        {L"abe\u0301fgh", 40, L"abe\u0301\u2026"},  // the mark stays with its letter
    };
    for (const auto& [text, width, expected] : cases)
        EXPECT_EQ(ElidedToWidth(text, width, measure), expected)
            << Utf8FromWide(text.c_str()) << " " << width;
}

// A filter box applies when it is clicked, without "Liste neu anzeigen".
TEST(WindowsMainWindow, AFilterBoxAppliesAtOnce) {
    const OpenWindow open = ShowMainWindow();
    open.SetRange(1, 6);
    open.Click(1025);
    EXPECT_TRUE(Rows(open).empty());
    EXPECT_EQ(open.TextOf(1026), "Keine Ausgabe gewählt: Haken unter „Einstellung der Ausgaben“ setzen");
    const std::pair<int, std::size_t> clicks[] = {{1032, 4}, {1033, 6}, {1034, 2}, {1034, 6}, {1032, 2}};
    for (const auto& [id, rows] : clicks) {
        open.Click(id);
        EXPECT_EQ(Rows(open).size(), rows) << "after a click on " << id;
    }
}

// The sort arrows of the header: HDF_SORTUP or HDF_SORTDOWN per column.
std::vector<int> SortArrows(HWND list) {
    const HWND header = ListView_GetHeader(list);
    std::vector<int> arrows;
    for (int index = 0; index < Header_GetItemCount(header); ++index) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        Header_GetItem(header, index, &item);
        arrows.push_back(item.fmt & (HDF_SORTUP | HDF_SORTDOWN));
    }
    return arrows;
}

// A click on a column's header sorts by it, the next one the other way
// round, the third goes back to table order; the header shows the arrow. A
// refill keeps the order and the columns.
TEST(WindowsMainWindow, AClickOnAColumnHeaderSortsByItAndShowsTheArrow) {
    const OpenWindow open = ShowMainWindow();
    for (int id : {1024, 1032, 1033}) open.Check(id, true);
    open.SetRange(1, 6);
    open.Click(1025);
    const HWND list = open.Control(1015);
    const HWND header = ListView_GetHeader(list);
    ASSERT_NE(header, nullptr);
    const auto clickHeader = [&](int column) {
        RECT item{};
        Header_GetItemRect(header, column, &item);
        PostMouseClick(header, {(item.left + item.right) / 2, (item.top + item.bottom) / 2});
        Pump(open.window.get());
    };
    const auto ips = [&] {
        std::vector<std::string> shown;
        for (const Row& row : Rows(open)) shown.push_back(row.ip);
        return shown;
    };
    const std::vector<std::string> tableOrder = ips();
    std::vector<std::string> reversed(tableOrder.rbegin(), tableOrder.rend());
    const std::vector<int> none(6, 0);

    clickHeader(0);  // P ascending: the free ones first, in table order
    EXPECT_EQ(ips(), (std::vector<std::string>{"192.168.1.1", "192.168.1.6", "192.168.1.2", "192.168.1.3",
                                               "192.168.1.4", "192.168.1.5"}));
    std::vector<int> arrows = none;
    arrows[0] = HDF_SORTUP;
    EXPECT_EQ(SortArrows(list), arrows);

    clickHeader(2);
    EXPECT_EQ(ips(), tableOrder);
    clickHeader(2);
    EXPECT_EQ(ips(), reversed);
    arrows = none;
    arrows[2] = HDF_SORTDOWN;
    EXPECT_EQ(SortArrows(list), arrows);
    open.Click(1030);
    EXPECT_EQ(ips(), reversed) << "a refill keeps the order";
    EXPECT_EQ(SortArrows(list), arrows);
    EXPECT_EQ(ListView_GetColumnWidth(list, 5), 150);

    clickHeader(2);
    EXPECT_EQ(ips(), tableOrder);
    EXPECT_EQ(SortArrows(list), none);
}

// The frame can be made larger: the list takes the extra width and height,
// the status line moves down and grows, the bottom buttons keep to the
// corner; the smallest size is the one it opened with.
TEST(WindowsMainWindow, TheListGrowsWithTheWindow) {
    const OpenWindow open = ShowMainWindow();
    EXPECT_NE(::GetWindowLongW(open.hwnd, GWL_STYLE) & WS_THICKFRAME, 0) << "a frame that can be dragged";
    RECT frame{};
    ::GetWindowRect(open.hwnd, &frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    const int ids[] = {1015, 2, 1026, 1059, 1063, 1018, 1025, 1032};
    std::map<int, RECT> before;
    for (int id : ids) before[id] = ClientRectOf(open.hwnd, open.Control(id));

    ::SetWindowPos(open.hwnd, nullptr, 0, 0, width + 200, height + 100, SWP_NOMOVE | SWP_NOZORDER);
    Pump(open.window.get());
    const auto moved = [&](int id, int dx, int dy, int grownX, int grownY) {
        const RECT was = before[id];
        const RECT now = ClientRectOf(open.hwnd, open.Control(id));
        const RECT want{was.left + dx, was.top + dy, was.right + dx + grownX, was.bottom + dy + grownY};
        EXPECT_TRUE(SameRect(now, want)) << id << ": " << Describe(now) << " instead of " << Describe(want);
    };
    moved(1015, 0, 0, 200, 100);
    for (int id : {2, 1059, 1063}) moved(id, 200, 100, 0, 0);
    moved(1026, 0, 100, 200, 0);
    moved(1018, 0, 100, 200, 0);
    for (int id : {1025, 1032}) moved(id, 0, 0, 0, 0);

    ::SetWindowPos(open.hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    Pump(open.window.get());
    for (int id : ids) moved(id, 0, 0, 0, 0);
    MINMAXINFO limits{};
    ::SendMessageW(open.hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, width);
    EXPECT_EQ(limits.ptMinTrackSize.y, height);
}

// "Speichern unter…": the file dialog is asked with a suggested name and the
// formats; the file chosen is written with the rows the list shows, and the
// status line names it. Cancelled, nothing is written.
TEST(WindowsMainWindow, SaveAsWritesTheChosenFileAndSaysSo) {
    const OpenWindow open = ShowMainWindow();
    EXPECT_EQ(open.TextOf(1063), "Speichern unter…");
    open.Check(1032, true);
    open.SetRange(1, 6);
    open.Click(1025);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qamo-save-" + std::to_string(::GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    std::string suggested;
    std::vector<std::string> labels;
    std::optional<qamo::MainView::SaveTarget> answer;
    open.window->SetSaveDialog(
        [&](const std::string& name, const std::vector<qamo::MainView::SaveFormat>& formats) {
            suggested = name;
            labels.clear();
            for (const auto& format : formats) labels.push_back(format.label);
            return answer;
        });

    open.Click(1063);  // cancelled
    EXPECT_EQ(suggested.rfind("qamo-ip-", 0), 0u) << suggested;
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels[0].rfind("CSV", 0), 0u) << labels[0];
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    answer = qamo::MainView::SaveTarget{folder / "liste", 0};
    open.Click(1063);
    const std::filesystem::path written = folder / "liste.csv";
    ASSERT_TRUE(std::filesystem::exists(written)) << open.TextOf(1026);
    std::ifstream file(written, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    const std::string csv = bytes.str();
    EXPECT_NE(csv.find("192.168.1.2"), std::string::npos) << csv;
    EXPECT_EQ(csv.find("192.168.1.1,"), std::string::npos) << "free addresses are not shown, so not saved";
    EXPECT_EQ(open.TextOf(1026), "Gespeichert: liste.csv");
    for (int id : {1007, 1022, 1025, 1030, 1059, 1063})
        EXPECT_TRUE(::IsWindowEnabled(open.Control(id))) << id;
    file.close();
    std::filesystem::remove_all(folder);
}

// The file dialog's filter list, one pair per format.
TEST(WindowsSaveDialog, FilterListNamesEachFormatAndItsPattern) {
    const std::vector<qamo::MainView::SaveFormat> formats = {{"CSV (*.csv)", "csv"},
                                                             {"JSON (*.json)", "json"}};
    EXPECT_EQ(SaveFilterText(formats), std::wstring(L"CSV (*.csv)\0*.csv\0JSON (*.json)\0*.json\0\0", 40));
}

// The system's file dialog itself, answered as a user would: it opens with
// the suggested name; the second format chosen in its type list and a path
// typed into its name field come back as the target.
struct FileDialogAnswer {
    HWND owner = nullptr;
    std::wstring path;
    int formatIndex = 0;
    std::string shownName;  // what the name field showed at first
    bool answered = false;
};
// The owner carries the answer for the timer procedure.
constexpr wchar_t kAnswerProperty[] = L"qamo-test-file-dialog-answer";

BOOL CALLBACK AnswerFileDialog(HWND window, LPARAM answerAddress) {
    FileDialogAnswer& answer = *reinterpret_cast<FileDialogAnswer*>(answerAddress);
    if (answer.answered || ::GetWindow(window, GW_OWNER) != answer.owner || !::IsWindowVisible(window))
        return TRUE;
    HWND name = ::GetDlgItem(window, cmb13);
    if (!name) name = ::GetDlgItem(window, edt1);
    const HWND types = ::GetDlgItem(window, cmb1);
    if (!name || !types) return TRUE;
    answer.shownName = Text(name);
    ::SendMessageW(types, CB_SETCURSEL, static_cast<WPARAM>(answer.formatIndex), 0);
    // What a choice in the drop-down list sends.
    for (WORD notification : {WORD{CBN_SELCHANGE}, WORD{CBN_SELENDOK}})
        ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(cmb1, notification), reinterpret_cast<LPARAM>(types));
    ::SetWindowTextW(name, answer.path.c_str());
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(window, IDOK)));
    answer.answered = true;
    return FALSE;
}

void CALLBACK LookForFileDialog(HWND owner, UINT, UINT_PTR, DWORD) {
    ::EnumThreadWindows(::GetCurrentThreadId(), &AnswerFileDialog,
                        reinterpret_cast<LPARAM>(::GetPropW(owner, kAnswerProperty)));
}

TEST(WindowsSaveDialog, TheFileDialogOffersTheNameAndReturnsThePathAndFormatChosen) {
    const OpenWindow open = ShowMainWindow();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qamo-dialog-" + std::to_string(::GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    FileDialogAnswer answer;
    answer.owner = open.hwnd;
    answer.path = (folder / "ergebnis").wstring();
    answer.formatIndex = 1;
    ::SetPropW(open.hwnd, kAnswerProperty, &answer);
    // Looks for the dialog while its own loop runs, until it has answered.
    const UINT_PTR timer = ::SetTimer(open.hwnd, 1, 50, &LookForFileDialog);
    const std::vector<MainView::SaveFormat> formats = {{"CSV (*.csv)", "csv"}, {"JSON (*.json)", "json"}};
    const std::optional<MainView::SaveTarget> target =
        AskSaveTargetWithDialog(open.hwnd, "qamo-ip-2026-12-16-1905", formats);
    ::KillTimer(open.hwnd, timer);
    ::RemovePropW(open.hwnd, kAnswerProperty);
    EXPECT_TRUE(answer.answered);
    EXPECT_EQ(answer.shownName, "qamo-ip-2026-12-16-1905");
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->path.filename().wstring().rfind(L"ergebnis", 0), 0u) << target->path.wstring();
    EXPECT_EQ(target->format, 1u);
    std::filesystem::remove_all(folder);
}

// F1 opens the help window; Enter and Esc close it again.
TEST(WindowsHelpWindow, F1OpensTheLegendAndServerTableAndEnterOrEscClose) {
    for (WPARAM closingKey : {WPARAM{VK_RETURN}, WPARAM{VK_ESCAPE}}) {
        const OpenWindow open = ShowMainWindow();
        bool shown = false;
        open.window->HelpDialog().SetShownHook([&](HWND help) {
            shown = true;
            // The value fields show the chosen profile's settings.
            ExpectLayoutOfTable(help, HelpDialogTemplate(), {}, {1060, 1054, 1055, 1062, 1056, 1057});
            EXPECT_EQ(Text(::GetDlgItem(help, 1042)), "Erreichbares Qamo Gerät\r\nOhne Kontrolldienst");
            EXPECT_EQ(Text(::GetDlgItem(help, 2)), "Schließen");
            const Palette palette;
            const std::pair<int, Colorref> legend[] = {{1039, palette.ColourFree},
                                                       {1041, palette.ColourOccupied},
                                                       {1042, palette.ColourDevice},
                                                       {1043, palette.ColourDeviceService}};
            for (const auto& [id, colour] : legend)
                EXPECT_EQ(FieldColours(help, ::GetDlgItem(help, id)).background, colour) << id;
            EXPECT_EQ(Text(::GetDlgItem(help, 1058)), "Public");
            EXPECT_EQ(Text(::GetDlgItem(help, 1054)), PUBLIC_VARNO_ADDRESS);
            // Another profile shows its own row.
            ::SendDlgItemMessageW(help, 1058, CB_SETCURSEL, 1, 0);
            ::SendMessageW(help, WM_COMMAND, MAKEWPARAM(1058, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(::GetDlgItem(help, 1058)));
            EXPECT_EQ(Text(::GetDlgItem(help, 1055)), "9548");
            ::PostMessageW(::GetFocus(), WM_KEYDOWN, closingKey, 1);
        });
        ::SetFocus(open.Control(1007));
        open.PressKey(VK_F1);  // returns when the help window has been closed
        EXPECT_TRUE(shown);
        EXPECT_TRUE(open.IsOpen());
    }
}

// The row menu as it is open: its items and whether each can be chosen.
struct MenuSeen {
    std::vector<std::string> texts;
    std::vector<bool> enabled;
};

MenuSeen g_menuSeen;
int g_menuChoice = -1;  // the item the next menu gets chosen with the keyboard; -1: closed

void CALLBACK ReadAndChooseMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    const HWND menuWindow = ::FindWindowW(L"#32768", nullptr);
    if (!menuWindow || !::IsWindowVisible(menuWindow)) return;
    ::KillTimer(nullptr, timer);
    const auto menu = reinterpret_cast<HMENU>(::SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
    for (int item = 0; menu && item < ::GetMenuItemCount(menu); ++item) {
        wchar_t text[128] = {};
        ::GetMenuStringW(menu, static_cast<UINT>(item), text, 128, MF_BYPOSITION);
        g_menuSeen.texts.push_back(Utf8FromWide(text));
        g_menuSeen.enabled.push_back(
            (::GetMenuState(menu, static_cast<UINT>(item), MF_BYPOSITION) & MF_GRAYED) == 0);
    }
    if (g_menuChoice < 0) {
        ::EndMenu();
        return;
    }
    for (int step = 0; step <= g_menuChoice; ++step) ::PostMessageW(menuWindow, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageW(menuWindow, WM_KEYDOWN, VK_RETURN, 0);
}

// Opens the row menu as the menu key does, reads it and chooses item choice.
MenuSeen OpenRowMenu(const OpenWindow& open, int choice) {
    g_menuSeen = {};
    g_menuChoice = choice;
    ::SetTimer(nullptr, 0, 20, &ReadAndChooseMenu);
    ::SendMessageW(open.hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(open.Control(1015)),
                   MAKELPARAM(-1, -1));
    Pump(open.window.get());
    return g_menuSeen;
}

void SelectRows(const OpenWindow& open, std::initializer_list<int> rows) {
    const HWND list = open.Control(1015);
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    for (int row : rows) ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
    ListView_SetItemState(list, *rows.begin(), LVIS_FOCUSED, LVIS_FOCUSED);
}

std::string ClipboardText(HWND owner) {
    std::string text;
    if (!::OpenClipboard(owner)) return "(not opened)";
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(::GlobalLock(data))) {
            text = Utf8FromWide(wide);
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text;
}

OpenWindow ScannedWindow(std::vector<std::wstring>& opened) {
    OpenWindow open = ShowMainWindow();
    open.window->SetBrowserOpener([&opened](const std::wstring& url) {
        opened.push_back(url);
        return true;
    });
    for (int id : {1024, 1027, 1032, 1033}) open.Check(id, true);
    open.SetRange(1, 3);
    open.Click(1025);
    return open;
}

TEST(WindowsMainWindow, TheRowMenuOffersTheActionsAndRunsTheChosenOne) {
    std::vector<std::wstring> opened;
    const OpenWindow open = ScannedWindow(opened);
    ASSERT_EQ(Rows(open).size(), 3u);

    SelectRows(open, {0});
    const MenuSeen seen = OpenRowMenu(open, -1);
    EXPECT_EQ(seen.texts,
              (std::vector<std::string>{"Im Browser öffnen", "Im Browser öffnen (https)", "IP kopieren",
                                        "MAC kopieren", "Zeilen kopieren", "Erneut prüfen"}));
    EXPECT_EQ(seen.enabled, (std::vector<bool>{true, true, true, false, true, true}))
        << "a free row has no MAC";

    SelectRows(open, {1});
    OpenRowMenu(open, 2);
    EXPECT_EQ(ClipboardText(open.hwnd), "192.168.1.2");
    EXPECT_EQ(open.TextOf(1026), "Kopiert: 192.168.1.2");
    OpenRowMenu(open, 1);
    EXPECT_EQ(opened, (std::vector<std::wstring>{L"https://192.168.1.2/"}));

    // "Erneut prüfen": the PC has gone meanwhile.
    open.probes->Host("192.168.1.2").ping = 0;
    OpenRowMenu(open, 5);
    EXPECT_EQ(ListCellText(open.Control(1015), 1, 0), "0");
    EXPECT_EQ(open.TextOf(1026), "Erneut geprüft: 192.168.1.2 frei");
    EXPECT_EQ(ListView_GetNextItem(open.Control(1015), -1, LVNI_SELECTED), 1);
    EXPECT_TRUE(::IsWindowEnabled(open.Control(1025)));
}

TEST(WindowsMainWindow, CtrlCCopiesTheSelectedRowsAndADoubleClickOpensTheBrowser) {
    std::vector<std::wstring> opened;
    const OpenWindow open = ScannedWindow(opened);
    SelectRows(open, {1, 2});
    ::SetFocus(open.Control(1015));
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    ::SetKeyboardState(keys);
    ::PostMessageW(open.Control(1015), WM_KEYDOWN, 'C', 1);
    Pump(open.window.get());
    keys[VK_CONTROL] = 0;
    ::SetKeyboardState(keys);
    EXPECT_EQ(ClipboardText(open.hwnd),
              "1\t0\t192.168.1.2\t02:10:00:00:00:02\tbuero-pc.lab.invalid\r\n"
              "1\t1\t192.168.1.3\t02:3A:7D:00:00:03\t\r\n");
    EXPECT_EQ(open.TextOf(1026), "Kopiert: 2 Zeilen");

    RECT row{};
    ListView_GetItemRect(open.Control(1015), 0, &row, LVIR_BOUNDS);
    const LPARAM at = MAKELPARAM(row.left + 60, (row.top + row.bottom) / 2);
    ::SendMessageW(open.Control(1015), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(open.Control(1015), WM_LBUTTONUP, 0, at);
    ::SendMessageW(open.Control(1015), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ::SendMessageW(open.Control(1015), WM_LBUTTONUP, 0, at);
    Pump(open.window.get());
    EXPECT_EQ(opened, (std::vector<std::wstring>{L"http://192.168.1.1/"}));
    EXPECT_EQ(open.TextOf(1026), "Im Browser geöffnet: http://192.168.1.1/");
}

// A whole MAC fits its column at the list's font, a header's sort mark has
// room beside its text, and a status text too long for its line has its
// whole text as tooltip.
TEST(WindowsMainWindow, MacsFitTheirColumnAndALongStatusTextHasItsTooltip) {
    std::vector<std::wstring> opened;
    const OpenWindow open = ScannedWindow(opened);
    const std::wstring mac = open.window->ColourList().ShownCellText(1, 3);
    EXPECT_EQ(mac, L"02:10:00:00:00:02");

    LinkState up;
    up.known = true;
    up.interfaceName = "Ethernet";
    up.carrier = true;
    LinkState bounced = up;
    bounced.carrierChanges = 2;
    open.probes->linkStates = {up, bounced};
    open.Click(1025);
    const std::string lost =
        "Netzwerkverbindung (Ethernet) während der Suche unterbrochen: Ergebnis nicht zuverlässig";
    ASSERT_EQ(open.TextOf(1026), lost);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = open.hwnd;
    tool.uId = 1026;
    wchar_t text[256] = {};
    tool.lpszText = text;
    ::SendMessageW(open.window->StatusToolTip(), TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(Utf8FromWide(text), lost);
    const LONG_PTR style = ::GetWindowLongPtrW(open.Control(1026), GWL_STYLE);
    EXPECT_TRUE(style & SS_ENDELLIPSIS);

    open.probes->linkStates = {up, up};
    open.Click(1025);
    ::SendMessageW(open.window->StatusToolTip(), TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(Utf8FromWide(text), "") << "a text that fits has no tooltip";
}

// Esc with the address drop-down open closes the drop-down, not the window.
TEST(WindowsMainWindow, EscClosesAnOpenDropDownOnly) {
    const OpenWindow open = ShowMainWindow();
    ::SendMessageW(open.Control(1014), CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(::SendMessageW(open.Control(1014), CB_GETDROPPEDSTATE, 0, 0));
    MSG msg{open.Control(1014), WM_KEYDOWN, VK_ESCAPE, 1, 0, {}};
    EXPECT_TRUE(open.window->PreTranslateMessage(msg));
    EXPECT_FALSE(::SendMessageW(open.Control(1014), CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(open.IsOpen());
}

}  // namespace
}  // namespace qamo::test

int main(int argc, char** argv) {
    // Started by StartFailingProgram: end with the status asked for.
    int wideCount = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &wideCount);
    for (int i = 1; wide && i < wideCount; ++i) {
        const std::wstring argument = wide[i];
        if (argument.rfind(qamo::test::kExitWithArgument, 0) == 0)
            return std::stoi(argument.substr(std::wcslen(qamo::test::kExitWithArgument)));
    }
    ::LocalFree(wide);
    INITCOMMONCONTROLSEX controls{sizeof controls,
                                  ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_INTERNET_CLASSES};
    ::InitCommonControlsEx(&controls);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
