// What the main window does with its rows (menu, browser, copying, probing
// one address again) and the rules that keep its status line true, once for
// both windows over the fake view.
#include "PresenterWindow.h"
#include "scan/LinkCheck.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace qamo::test {
namespace {

using RowAction = MainPresenter::RowAction;

// 192.168.1.1-4 scanned with "reachable", "free", names and service ticked: .1 free, .2 a
// PC with name, .3 a device with its service, .4 free.
struct ScannedWindow : Window {
    // The boxes are ticked before the scan because names and the service are asked for while it
    // runs, not when the rows are shown.
    ScannedWindow() {
        view.checked = {kIdShowReachableCheck, kIdShowFreeCheck, kIdLookUpNamesCheck, kIdTestServiceCheck};
        ScanRange("192.168.1.1", "192.168.1.4");
    }
    // Reads the rows from the view and not from the presenter's table, so the result follows the
    // sorting on screen.
    std::vector<std::string> ShownIps() const {
        std::vector<std::string> ips;
        for (const ResultRow& row : view.rows) ips.push_back(row.cells[kColumnIp]);
        return ips;
    }
};

TEST(RowActions, TheMenuOffersTheActionsOfTheSelectedRowsAndRunsTheChosenOne) {
    ScannedWindow w;
    // The row numbers selected below rest on this order: 0 is .1, 1 is .2, 2 is .3 and 3 is .4.
    ASSERT_EQ(w.ShownIps(),
              (std::vector<std::string>{"192.168.1.1", "192.168.1.2", "192.168.1.3", "192.168.1.4"}));

    // Nothing selected: no menu.
    w.presenter.OnRowMenu();
    EXPECT_TRUE(w.view.offeredMenu.empty());

    struct Case {
        std::vector<std::size_t> selected;
        bool macEnabled;
    };
    // One selected row with a MAC is enough to enable the copying of MACs: {0, 2} holds the free
    // .1 and the device .3 and is enabled, while {0, 3} holds two free rows and is not.
    for (const Case& c : {Case{{0}, false}, Case{{1}, true}, Case{{0, 3}, false}, Case{{0, 2}, true}}) {
        w.view.selectedRows = c.selected;
        // No answer means the menu is closed without a choice, so this loop looks only at what was
        // offered.
        w.view.menuAnswer.reset();
        w.presenter.OnRowMenu();
        std::vector<std::string> texts;
        for (const MainView::MenuItem& item : w.view.offeredMenu) texts.push_back(item.text);
        EXPECT_EQ(texts,
                  (std::vector<std::string>{"Im Browser öffnen", "Im Browser öffnen (https)", "IP kopieren",
                                            "MAC kopieren", "Zeilen kopieren", "Erneut prüfen"}));
        EXPECT_EQ(w.view.offeredMenu[3].enabled, c.macEnabled) << "MAC kopieren, row " << c.selected.front();
    }

    // A choice runs its action; a disabled one and none do nothing.
    w.view.selectedRows = {1};
    // The answer is a place in the menu counted from 0: 2 is "IP kopieren", and the selected row 1
    // is .2.
    w.view.menuAnswer = 2;
    w.presenter.OnRowMenu();
    EXPECT_EQ(w.view.clipboard, "192.168.1.2");
    w.view.selectedRows = {0};
    // Place 3 is "MAC kopieren", disabled for the free .1. The clipboard must still hold the
    // address from the step before, which shows that nothing was written, not even an empty text.
    w.view.menuAnswer = 3;
    w.presenter.OnRowMenu();
    EXPECT_EQ(w.view.clipboard, "192.168.1.2") << "MAC kopieren is disabled for a free row";
    w.view.menuAnswer.reset();
    w.presenter.OnRowMenu();
    EXPECT_EQ(w.view.clipboard, "192.168.1.2");
    EXPECT_TRUE(w.view.openedUrls.empty());
}

TEST(RowActions, CopyingTakesTheSelectedRowsInTheListsOrder) {
    ScannedWindow w;
    // Sorted by IP descending: the list reads .4 .3 .2 .1.
    w.presenter.OnSortColumn(kColumnIp);
    w.presenter.OnSortColumn(kColumnIp);
    ASSERT_EQ(w.ShownIps(),
              (std::vector<std::string>{"192.168.1.4", "192.168.1.3", "192.168.1.2", "192.168.1.1"}));

    // The selected numbers are places in the sorted list, not in the table: 0 is .4 and 3 is .1.
    struct Case {
        RowAction action;
        std::vector<std::size_t> selected;
        std::string clipboard;
        std::string status;
    };
    // Copied rows have tabs between the cells and a line end after each, even for one row. A
    // single IP or MAC is copied bare, several get a line end each. In the last case .4 is
    // selected but has no MAC, so it adds no empty line and the status counts 2, not 3.
    const Case cases[] = {
        {RowAction::CopyRows,
         {1, 2},
         "1\t1\t192.168.1.3\t02:3A:7D:00:00:03\t\n1\t0\t192.168.1.2\t02:10:00:00:00:02\tbuero-pc.lab."
         "invalid\n",
         "Kopiert: 2 Zeilen"},
        {RowAction::CopyRows, {3}, "0\t0\t192.168.1.1\t\t\n", "Kopiert: 1 Zeile"},
        {RowAction::CopyIp, {2}, "192.168.1.2", "Kopiert: 192.168.1.2"},
        {RowAction::CopyIp, {0, 3}, "192.168.1.4\n192.168.1.1\n", "Kopiert: 2 IPs"},
        {RowAction::CopyMac, {2}, "02:10:00:00:00:02", "Kopiert: 02:10:00:00:00:02"},
        // The free rows have no MAC to copy.
        {RowAction::CopyMac, {0, 1, 2}, "02:3A:7D:00:00:03\n02:10:00:00:00:02\n", "Kopiert: 2 MACs"},
    };
    for (const Case& c : cases) {
        w.view.selectedRows = c.selected;
        // Emptied for each case, so that text left by the case before cannot satisfy the check.
        w.view.clipboard.clear();
        w.presenter.OnRowAction(c.action);
        EXPECT_EQ(w.view.clipboard, c.clipboard);
        EXPECT_EQ(w.Status(), c.status);
    }

    // Ctrl+C copies the rows; with no row selected nothing changes.
    w.view.selectedRows = {2};
    w.presenter.OnCopyRows();
    EXPECT_EQ(w.view.clipboard, "1\t0\t192.168.1.2\t02:10:00:00:00:02\tbuero-pc.lab.invalid\n");
    w.view.selectedRows.clear();
    w.presenter.OnCopyRows();
    EXPECT_EQ(w.view.clipboard, "1\t0\t192.168.1.2\t02:10:00:00:00:02\tbuero-pc.lab.invalid\n");
}

TEST(RowActions, TheBrowserOpensTheAddressOfTheRow) {
    ScannedWindow w;
    // Two rows are selected with the lower one first. Both actions open .3 alone, so it is the
    // first entry of the selection that counts, not the topmost row.
    w.view.selectedRows = {2, 1};
    w.presenter.OnRowDoubleClicked();
    w.presenter.OnRowAction(RowAction::OpenHttps);
    EXPECT_EQ(w.view.openedUrls, (std::vector<std::string>{"http://192.168.1.3/", "https://192.168.1.3/"}));
    EXPECT_EQ(w.Status(), "Im Browser geöffnet: https://192.168.1.3/");

    // From here the fake browser fails to start; the status line must then name the address that
    // was tried instead of reporting it as opened.
    w.view.browserStarts = false;
    w.presenter.OnRowDoubleClicked();
    EXPECT_EQ(w.Status(), "Kein Browser gestartet für http://192.168.1.3/");
}

TEST(RowActions, ProbingAgainUpdatesOnlyThatRowWithTheOptionsTickedNow) {
    ScannedWindow w;
    w.presenter.OnSortColumn(kColumnIp);
    w.presenter.OnSortColumn(kColumnIp);  // .4 .3 .2 .1
    // Taken after the sorting, so that rows can be compared place by place with those shown after
    // the probe.
    const std::vector<ResultRow> before = w.view.rows;
    // .4 has come up meanwhile.
    w.probes.Answering("192.168.1.4", "02:10:00:00:00:04", "drucker.lab.invalid");
    // The scan has sent echo requests of its own, so only the difference from this count belongs
    // to the single probe.
    const std::size_t pingsBefore = w.probes.CallsStartingWith("Ping").size();
    w.view.selectedRows = {0};
    w.presenter.OnRowAction(RowAction::ProbeAgain);

    const std::vector<std::string> pings = w.probes.CallsStartingWith("Ping");
    ASSERT_EQ(pings.size(), pingsBefore + 1);
    // The space after the address belongs to the pattern: without it a request to .40 would match
    // as well.
    EXPECT_EQ(pings.back().rfind("Ping 192.168.1.4 ", 0), 0u) << pings.back();
    // One look-up in total, the scan included: .4 was silent then and no name was asked for. The
    // one made now comes from the name box being ticked.
    EXPECT_EQ(w.probes.CallsStartingWith("ResolveHostName 192.168.1.4").size(), 1u);
    ASSERT_EQ(w.view.rows.size(), 4u);
    EXPECT_EQ(w.view.rows[0].cells[kColumnP], "1");
    EXPECT_EQ(w.view.rows[0].cells[kColumnName], "drucker.lab.invalid");
    for (std::size_t place = 1; place < 4; ++place) EXPECT_EQ(w.view.rows[place], before[place]) << place;
    EXPECT_EQ(w.view.selectedRows, (std::vector<std::size_t>{0}));
    EXPECT_EQ(w.Status(), "Erneut geprüft: 192.168.1.4 erreichbar");
    // The new record takes the place of the old one in the table; adding it at the end would make
    // 5.
    EXPECT_EQ(w.presenter.State().m_hosts.size(), 4u);
    for (int id : kCommandButtons) EXPECT_TRUE(w.view.Enabled(id)) << id;
    EXPECT_FALSE(w.view.inputHeld);

    // Gone again, the row turns free; the list keeps its order.
    w.probes.Host("192.168.1.2").ping = 0;
    // In the descending list place 2 is .2, which has just been set to answer no longer.
    w.view.selectedRows = {2};
    w.presenter.OnRowAction(RowAction::ProbeAgain);
    EXPECT_EQ(w.view.rows[2].cells[kColumnIp], "192.168.1.2");
    EXPECT_EQ(w.view.rows[2].cells[kColumnP], "0");
    EXPECT_EQ(w.Status(), "Erneut geprüft: 192.168.1.2 frei");

    // Without echo requests nothing is sent.
    w.probes.echoAllowed = false;
    const std::size_t pingsNow = w.probes.CallsStartingWith("Ping").size();
    // The selection is still the row probed above, so a missing request comes from the echo
    // setting and not from an empty selection.
    w.presenter.OnRowAction(RowAction::ProbeAgain);
    EXPECT_EQ(w.probes.CallsStartingWith("Ping").size(), pingsNow);
}

TEST(RowActions, AreTurnedAwayWhileACommandRuns) {
    ScannedWindow w;
    w.view.selectedRows = {1};
    // Shows that the calls were really made during the scan. Without it the checks for emptiness
    // below would also pass if the hook had never run.
    bool ran = false;
    w.view.duringWork = [&] {
        w.view.duringWork = nullptr;
        w.presenter.OnRowMenu();
        w.presenter.OnCopyRows();
        w.presenter.OnRowDoubleClicked();
        w.presenter.OnRowAction(RowAction::ProbeAgain);
        ran = true;
    };
    w.ScanRange("192.168.1.1", "192.168.1.4");
    EXPECT_TRUE(ran);
    // Nothing before the scan used the menu, the clipboard or the browser, so any content here
    // could only come from the calls made while it ran.
    EXPECT_TRUE(w.view.offeredMenu.empty());
    EXPECT_TRUE(w.view.clipboard.empty());
    EXPECT_TRUE(w.view.openedUrls.empty());
}

TEST(StatusLine, EachCommandReplacesWhatAnEarlierOneSaid) {
    LinkState up;
    up.known = true;
    up.interfaceName = "eth0";
    up.carrier = true;
    LinkState down = up;
    down.carrier = false;
    Window w;
    w.view.checked = {kIdShowReachableCheck};
    // The link is read once before the search and once after it: up, then down, gives the text
    // about the interrupted connection.
    w.probes.linkStates = {up, down};
    w.ScanRange("192.168.1.1", "192.168.1.3");
    ASSERT_EQ(w.Status(),
              "Netzwerkverbindung (eth0) während der Suche unterbrochen: Ergebnis nicht zuverlässig");
    w.probes.linkStates = {up};
    w.presenter.OnTestServers();
    EXPECT_EQ(w.Status(), "") << "the server test replaced the search's text";

    // The hint on the empty filter goes when a box is ticked, and comes back.
    w.view.checked.clear();
    w.ScanRange("192.168.1.1", "192.168.1.3");
    ASSERT_EQ(w.Status(), "Keine Ausgabe gewählt: Haken unter „Einstellung der Ausgaben“ setzen");
    w.view.checked = {kIdShowFreeCheck};
    w.presenter.OnFilterChanged();
    EXPECT_EQ(w.Status(), "");
    // The ticked box is applied to the records already scanned, without a new scan: of .1 to .3
    // only .1 is free, since .2 and .3 answer.
    EXPECT_EQ(w.view.rows.size(), 1u);
    w.view.checked.clear();
    w.presenter.OnFilterChanged();
    EXPECT_EQ(w.Status(), "Keine Ausgabe gewählt: Haken unter „Einstellung der Ausgaben“ setzen");
}

TEST(StatusLine, AnAddressWithoutLinkIsMarkedAndNothingIsSentOnIt) {
    LinkState down;
    down.known = true;
    down.interfaceName = "eth1";
    down.carrier = false;
    // Built by hand and not with Window, whose constructor already shows the window: the link
    // state has to be set before OnShowWindow fills the address list, or the mark would be missing
    // there.
    FakeProbes probes;
    probes.SetLocalAddresses("192.168.1.20");
    probes.linkStates = {down};
    FakeMainView view;
    MainPresenter presenter(view, probes);
    presenter.SetSleepFunction([](std::chrono::milliseconds) {});
    presenter.OnShowWindow(Palette{});
    EXPECT_EQ(view.choices[kIdAddressCombo], (std::vector<std::string>{"192.168.1.20 (keine Verbindung)"}));
    EXPECT_EQ(view.Text(kIdRangeStart), "192.168.1.1") << "the range comes from the address without its mark";

    const std::string noLink = "Netzwerkverbindung (eth1) unterbrochen: nichts gesendet";
    view.checked = {kIdShowReachableCheck, kIdShowFreeCheck};
    // Only the end is set; the start .1 was filled in when the window was shown.
    view.texts[kIdRangeEnd] = "192.168.1.9";
    presenter.OnScanRange();
    EXPECT_EQ(view.Text(kIdStatusLine), noLink);
    EXPECT_TRUE(view.rows.empty());
    view.texts[kIdFreeCountEdit] = "2";
    presenter.OnSearchFree();
    EXPECT_EQ(view.Text(kIdStatusLine), noLink);
    // The search before left the same text, so it is cleared to make sure that the server test
    // writes it itself.
    view.texts[kIdStatusLine] = "";
    presenter.OnTestServers();
    EXPECT_EQ(view.Text(kIdStatusLine), noLink);
    // The status text alone would not prove that nothing was sent; the log of probe calls does.
    EXPECT_TRUE(probes.CallsStartingWith("Ping").empty());
    EXPECT_TRUE(probes.CallsStartingWith("TestTcpPort").empty());
    for (int id : kCommandButtons) EXPECT_TRUE(view.Enabled(id)) << id;
}

// Reads in binary mode so that line ends stay as written. A file that cannot be opened gives an
// empty text, which the searches in it then fail to match.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(SaveAs, SavesTheRowsInTheListsOrderAndTheServerTest) {
    TemporaryDirectory folder;
    ScannedWindow w;
    // Run before saving so that the report has a server test to hold; the check below that
    // "serverTest" is not null depends on it.
    w.presenter.OnTestServers();
    w.presenter.OnSortColumn(kColumnIp);
    w.presenter.OnSortColumn(kColumnIp);  // .4 .3 .2 .1
    w.view.saveAnswer = MainView::SaveTarget{folder.Path() / "lan.json", 1};
    w.presenter.OnSaveAs();
    const std::string json = FileText(folder.Path() / "lan.json");
    const std::size_t four = json.find("\"ip\": \"192.168.1.4\""), one = json.find("\"ip\": \"192.168.1.1\"");
    ASSERT_NE(four, std::string::npos);
    // Needed before the comparison: a missing .1 would give npos, the largest value, and "four is
    // less than one" would hold without proving any order.
    ASSERT_NE(one, std::string::npos);
    EXPECT_LT(four, one) << "sorted descending as the list";
    EXPECT_EQ(json.find("\"serverTest\": null"), std::string::npos) << json;
    EXPECT_NE(json.find("\"services\""), std::string::npos) << json;

    w.view.saveAnswer = MainView::SaveTarget{folder.Path() / "lan.txt", 2};
    w.presenter.OnSaveAs();
    const std::string protocol = FileText(folder.Path() / "lan.txt");
    // The search for the addresses starts at the heading of the rows, so that an address named
    // further up in the protocol does not count.
    const std::size_t rows = protocol.find("Aktiv\t");
    EXPECT_LT(protocol.find("192.168.1.4", rows), protocol.find("192.168.1.1", rows));
}

}  // namespace
}  // namespace qamo::test
