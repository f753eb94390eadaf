// The rules of the main window, once for both windows: the presenter over a
// fake view (FakeMainView.h) and the scripted probes. Each window's own tests
// check only that its primitives reach its controls.
#include "PresenterWindow.h"
#include "layout/ControlIds.h"
#include "present/EchoPrivilege.h"
#include "present/MainPresenter.h"
#include "scan/ServerAddresses.h"
#include "support/FakeProbes.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

namespace qamo::test {
namespace {

using namespace ids;

// A known link with its carrier on and carrierChanges left at its default; the tests use it as the
// undisturbed state and derive the disturbed one from it.
LinkState Up() {
    LinkState up;
    up.known = true;
    up.interfaceName = "eth0";
    up.carrier = true;
    return up;
}

TEST(MainPresenter, ShowsThisPcTheStartTextsAndTheRangeAroundTheFirstAddress) {
    // Window has already shown the presenter when its constructor returns, so the start texts can
    // be checked without a further call.
    Window w;
    const Palette palette;
    EXPECT_EQ(w.view.choices[kIdAddressCombo], (std::vector<std::string>{"192.168.1.20", "10.0.0.7"}));
    EXPECT_EQ(w.view.Text(kIdMacEdit), "02:10:00:00:00:20");
    EXPECT_EQ(w.view.Text(kIdRangeStart), "192.168.1.1");
    EXPECT_EQ(w.view.Text(kIdRangeEnd), "192.168.1.254");
    EXPECT_EQ(w.view.Text(kIdFreeCountEdit), "5");
    EXPECT_EQ(w.Status(), "Programminfo");
    EXPECT_EQ(w.view.choices[kIdProfileCombo], (std::vector<std::string>{"Public", "Priv192", "Prot194"}));
    const std::pair<int, const char*> fields[] = {{kIdVarnoEdit, "Test Varno offen"},
                                                  {kIdOstrumEdit, "Test Ostrum offen"},
                                                  {kIdDownloadEdit, "Test Download offen"}};
    for (const auto& [id, text] : fields) {
        EXPECT_EQ(w.view.Text(id), text);
        EXPECT_EQ(w.view.fieldColours[id], palette.ColourNeutral) << id;
    }
    EXPECT_EQ(w.view.focus, kIdTestServersButton);

    // Another address: its MAC and its range.
    w.view.Choose(kIdAddressCombo, 1);
    // Choose() changes only the fake's state; the presenter picks up the new address when this
    // handler runs, as it would after the window's own event.
    w.presenter.OnAddressSelected();
    EXPECT_EQ(w.view.Text(kIdMacEdit), "02:10:00:00:00:07");
    EXPECT_EQ(w.view.Text(kIdRangeStart), "10.0.0.1");
    EXPECT_EQ(w.view.Text(kIdRangeEnd), "10.0.0.254");
}

TEST(MainPresenter, NoAddressLeavesTheStartRangeAndAnEmptySelector) {
    // Built by hand instead of through Window, whose probes already report two addresses; here
    // they report none.
    FakeProbes probes;
    FakeMainView view;
    MainPresenter presenter(view, probes);
    presenter.OnShowWindow(Palette{});
    EXPECT_TRUE(view.choices[kIdAddressCombo].empty());
    // Without an address the fields keep fixed start values, so the window still shows a
    // well-formed MAC and range start.
    EXPECT_EQ(view.Text(kIdMacEdit), "00:00:00:00:00:00");
    EXPECT_EQ(view.Text(kIdRangeStart), "192.168.192.0");
}

// What the status line says after a search, by what happened during it.
TEST(MainPresenter, TheStatusLineAfterASearchSaysWhatWentWrong) {
    // status is a regular expression, hence the escaped parentheses in the link case; hosts is the
    // number of records that must survive the search.
    struct Case {
        const char* what;
        std::function<void(FakeProbes&)> script;
        std::string status;
        std::size_t hosts;
    };
    // The carrier is on again here, so comparing only the two carrier flags would miss the break.
    // The count of 2, one loss and one return, is what gives it away.
    LinkState bounced = Up();
    bounced.carrierChanges = 2;
    const Case cases[] = {
        {"in order",
         [](FakeProbes& p) {
             p.linkStates = {Up(), Up()};
         },
         // The one-at-a-time scan ends with the parallel scan's summary.
         "3 Adressen in [0-9]+,[0-9] s: 2 erreichbar", 3},
        {"link lost",
         [&](FakeProbes& p) {
             p.linkStates = {Up(), bounced};
         },
         "Netzwerkverbindung \\(eth0\\) während der Suche unterbrochen: Ergebnis nicht zuverlässig", 3},
        {"failed",
         [](FakeProbes& p) {
             p.onCall = [](const std::string& call) {
                 if (call.rfind("ResolveHostName", 0) == 0) throw std::runtime_error("resolver gone");
             };
         },
         "Fehler bei der Suche: resolver gone", 1},
        {"helper lost: no free address after it",
         [](FakeProbes& p) {
             p.onCall = [](const std::string& call) {
                 if (call == "Ping 192.168.1.2 500")
                     throw ProbesLost("Der Hilfsprozess qamo-ip-probe wurde angehalten.");
             };
         },
         "Fehler bei der Suche: Der Hilfsprozess qamo-ip-probe wurde angehalten.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        // Name lookup must be on or the resolver case would never throw. Both show boxes are on so
        // that every record has a row and the two counts can be compared.
        w.view.checked = {kIdLookUpNamesCheck, kIdShowReachableCheck, kIdShowFreeCheck};
        // The script is installed after the window was shown, so it affects the search and not the
        // start-up calls.
        c.script(w.probes);
        w.ScanRange("192.168.1.1", "192.168.1.3");
        // regex_match has to cover the whole line, so an extra text before or after fails too. The
        // pattern is needed because the duration differs from run to run.
        EXPECT_TRUE(std::regex_match(w.Status(), std::regex(c.status))) << w.Status();
        // The records probed to the end are shown, and the buttons are back.
        EXPECT_EQ(w.presenter.State().m_hosts.size(), c.hosts);
        EXPECT_EQ(w.view.rows.size(), c.hosts);
        for (int id : kCommandButtons) EXPECT_TRUE(w.view.Enabled(id)) << id;
        // The depth goes up and down by one per call, so 0 means that each wait cursor shown was
        // taken back, also when the work threw.
        EXPECT_EQ(w.view.waitCursorDepth, 0);
        EXPECT_FALSE(w.view.inputHeld);
    }
}

TEST(MainPresenter, TheLinkIsCheckedOnTheChosenAddressBeforeAndAfter) {
    Window w;
    w.view.Choose(kIdAddressCombo, 1);
    // One free address is enough to end the search, which keeps the run short.
    w.view.texts[kIdFreeCountEdit] = "1";
    // Choosing and showing addresses may have read the link already; taking the earlier count off
    // leaves the two readings of this search, one before and one after.
    const std::size_t atStart = w.probes.CallsStartingWith("GetLinkState 10.0.0.7").size();
    w.presenter.OnSearchFree();
    EXPECT_EQ(w.probes.CallsStartingWith("GetLinkState 10.0.0.7").size() - atStart, 2u);
}

TEST(MainPresenter, WithoutEchoRequestsNothingIsSentAndTheStatusLineSaysWhy) {
    const std::function<void(MainPresenter&)> commands[] = {
        [](MainPresenter& p) { p.OnScanRange(); },
        [](MainPresenter& p) { p.OnSearchFree(); },
        [](MainPresenter& p) { p.OnTestServers(); },
    };
    for (const auto& command : commands) {
        Window w;
        w.probes.echoAllowed = false;
        // Drops the calls made while the window was built, so the check for pings sees only those
        // of the command.
        w.probes.ClearCalls();
        command(w.presenter);
        EXPECT_TRUE(w.probes.CallsStartingWith("Ping").empty());
        EXPECT_EQ(w.Status(), NoEchoPrivilegeStatusText());
        EXPECT_NE(w.Status().find("qamo-ip-probe"), std::string::npos);
    }
}

// While any command runs, every command button is disabled and input is held
// off; another command is turned away. A search keeps only its own button,
// which reads "Anhalten" and is the one control that still takes input.
TEST(MainPresenter, ACommandDisablesEveryCommandButtonAndTurnsOthersAway) {
    // liveButton is the one button that stays usable during the command, and liveText the label it
    // must have again afterwards.
    struct Case {
        std::function<void(MainPresenter&)> command;
        int liveButton;  // 0: none
        std::string liveText;
    };
    const Case cases[] = {
        {[](MainPresenter& p) { p.OnScanRange(); }, kIdScanRangeButton, "IP Bereich durchsuchen"},
        {[](MainPresenter& p) { p.OnSearchFree(); }, kIdSearchFreeButton, "Suchen nach freien IPs"},
        {[](MainPresenter& p) { p.OnTestServers(); }, 0, ""},
    };
    for (const Case& c : cases) {
        Window w;
        // A one-address search leaves a result behind and sets a range of one address, so the scan
        // command tested below is short as well.
        w.ScanRange("192.168.1.1", "192.168.1.1");
        // The label is set by the test because the presenter replaces it with "Anhalten" and has
        // to restore what it found, not a text of its own.
        if (c.liveButton != 0) w.view.texts[c.liveButton] = c.liveText;
        std::vector<bool> enabledDuring;
        std::string liveTextDuring;
        // The fake runs this hook inside RunWhileLive, before the work, so it sees the window as
        // the user would during the command. The results are kept in outer variables and compared
        // once the command is over.
        w.view.duringWork = [&] {
            for (int id : kCommandButtons) enabledDuring.push_back(w.view.Enabled(id));
            EXPECT_TRUE(w.view.inputHeld);
            EXPECT_EQ(w.view.liveControls,
                      c.liveButton != 0 ? std::vector<int>{c.liveButton} : std::vector<int>{});
            if (c.liveButton != 0) liveTextDuring = w.view.Text(c.liveButton);
            EXPECT_TRUE(w.presenter.CommandRunning());
            // Nothing else starts meanwhile.
            w.view.duringWork = nullptr;
            // The hook was cleared first, so a command wrongly let through could not enter it
            // again. Protocol, help and save would each leave a trace in the fake, which is
            // checked after the command.
            w.presenter.OnWriteProtocol();
            w.presenter.OnHelpInfo();
            w.presenter.OnRefillLists();
            w.presenter.OnSaveAs();
        };
        c.command(w.presenter);
        std::vector<bool> expected;
        // Builds the expected states in the same order as the hook: true only for the live button.
        // For the server test, with liveButton 0, all are false.
        for (int id : kCommandButtons) expected.push_back(id == c.liveButton);
        EXPECT_EQ(enabledDuring, expected);
        if (c.liveButton != 0) {
            EXPECT_EQ(liveTextDuring, "Anhalten");
            EXPECT_EQ(w.view.Text(c.liveButton), c.liveText) << "the label comes back";
        }
        EXPECT_TRUE(w.view.protocolName.empty());
        EXPECT_TRUE(w.view.offeredFormats.empty());
        EXPECT_EQ(w.view.helpShown, 0);
        for (int id : kCommandButtons) EXPECT_TRUE(w.view.Enabled(id)) << id;
        EXPECT_FALSE(w.view.inputHeld);
    }
}

// "Beenden", Esc or the close box during a command: the command stops at
// once, and the window closes when it has ended; at rest it closes at once.
TEST(MainPresenter, ClosingDuringACommandStopsItAndClosesAfterIt) {
    {
        Window w;
        // True tells the window to close by itself, so at rest the presenter does not call
        // CloseWindow() and closed stays false.
        EXPECT_TRUE(w.presenter.OnClose()) << "no command: close at once";
        EXPECT_FALSE(w.view.closed);
    }
    {
        Window w;
        int pings = 0;
        w.probes.onCall = [&](const std::string& call) {
            // rfind with position 0 tests for a prefix. The close request comes from within the
            // first ping, so the search is certainly running at that moment.
            if (call.rfind("Ping ", 0) == 0 && ++pings == 1) {
                // False tells the window to stay open for now; the stop is already requested when
                // OnClose() returns.
                EXPECT_FALSE(w.presenter.OnClose());
                EXPECT_TRUE(w.presenter.StopRequested());
            }
        };
        w.ScanRange("192.168.1.1", "192.168.1.200");
        // The range holds 200 addresses, so fewer than three pings shows a prompt stop while
        // leaving room for one more that follows the first.
        EXPECT_LT(pings, 3);
        // Having refused the close earlier, the presenter must make up for it with CloseWindow()
        // when the command has ended.
        EXPECT_TRUE(w.view.closed);
    }
    {
        // The server test stops too: no further server is probed.
        Window w;
        w.probes.ClearCalls();
        w.probes.onCall = [&](const std::string& call) {
            if (call.rfind("Ping ", 0) == 0) w.presenter.OnClose();
        };
        w.presenter.SetSleepFunction({});  // the pause a stop ends
        w.presenter.OnTestServers();
        // Exactly the ping that triggered the close; the other two servers of the profile are left
        // out.
        EXPECT_EQ(w.probes.CallsStartingWith("Ping").size(), 1u);
        EXPECT_TRUE(w.view.closed);
    }
}

TEST(MainPresenter, ServerTestShowsEachOutcomeInItsField) {
    Window w;
    w.probes.Answering(PUBLIC_VARNO_ADDRESS).openPorts = {"9553"};
    // This address answers but has only port 9554 open. Ostrum, tested on 9547, therefore fails,
    // while Download, tested on 9554, succeeds.
    w.probes.Answering(PUBLIC_OSTRUM_ADDRESS).openPorts = {"9554"};
    w.presenter.OnTestServers();
    const Palette p;
    EXPECT_EQ(w.view.Text(kIdVarnoEdit), "Varno Port 9553 IO");
    // The server fields borrow the palette of the result list: a success takes the colour of a
    // free address, a failure that of a device.
    EXPECT_EQ(w.view.fieldColours[kIdVarnoEdit], p.ColourFree);
    EXPECT_EQ(w.view.Text(kIdOstrumEdit), "Ostrum Port 9547 ERROR");
    EXPECT_EQ(w.view.fieldColours[kIdOstrumEdit], p.ColourDevice);
    EXPECT_EQ(w.view.Text(kIdDownloadEdit), "Download Port 9554 IO");
}

TEST(MainPresenter, ServerTestWithALostHelperSaysSoInsteadOfShowingErrors) {
    Window w;
    w.probes.Answering(PUBLIC_VARNO_ADDRESS).openPorts = {"9553"};
    // The helper is lost at the second server, after Varno was tested, so the first result must
    // stand and the second must not be invented.
    w.probes.onCall = [](const std::string& call) {
        if (call.rfind(std::string("Ping ") + PUBLIC_OSTRUM_ADDRESS, 0) == 0)
            throw ProbesLost("Der Hilfsprozess qamo-ip-probe hat sich unerwartet beendet.");
    };
    w.presenter.OnTestServers();
    EXPECT_EQ(w.view.Text(kIdVarnoEdit), "Varno Port 9553 IO");
    // A server that could not be probed is not a server that failed, so ERROR must not appear; the
    // reason goes to the status line instead.
    EXPECT_EQ(w.view.Text(kIdOstrumEdit).find("ERROR"), std::string::npos);
    EXPECT_EQ(w.Status(),
              "Servertest abgebrochen: Der Hilfsprozess qamo-ip-probe hat sich unerwartet beendet.");
}

// The rows follow the three filter boxes; MAC and name only where learnt.
TEST(MainPresenter, RefillShowsTheRowsTheFilterLetsThrough) {
    Window w;
    w.view.checked = {kIdLookUpNamesCheck, kIdTestServiceCheck, kIdShowReachableCheck, kIdShowFreeCheck};
    w.ScanRange("192.168.1.1", "192.168.1.4");
    const Palette p;
    // Cell 0 is 1 for a reachable address and cell 1 is 1 for a device: "1","0" gets the occupied
    // colour, "1","1" here the one for a device with service. The first octet 02 has the locally
    // administered bit set, hence "lokal verwaltet" instead of a maker. The second list adds
    // longer texts, such as the source of the name.
    const std::vector<ResultRow> all = {
        {{"0", "0", "192.168.1.1", "", "", ""}, {}, p.ColourFree},
        {{"1", "0", "192.168.1.2", "02:10:00:00:00:02", "lokal verwaltet", "buero-pc.lab.invalid"},
         {"", "", "", "", "lokal verwaltet", "buero-pc.lab.invalid (Quelle: DNS)"},
         p.ColourOccupied},
        {{"1", "1", "192.168.1.3", "02:3A:7D:00:00:03", "lokal verwaltet", ""},
         {"", "", "", "", "lokal verwaltet", ""},
         p.ColourDeviceService},
        {{"0", "0", "192.168.1.4", "", "", ""}, {}, p.ColourFree},
    };
    EXPECT_EQ(w.view.rows, all);
    EXPECT_EQ(w.view.focus, kIdShowReachableCheck);

    // boxes replaces the whole set of checked boxes, so a box not named in a case is off.
    struct Case {
        std::set<int> boxes;
        std::vector<std::string> ips;
    };
    const Case cases[] = {
        {{kIdShowFreeCheck}, {"192.168.1.1", "192.168.1.4"}},
        {{kIdShowReachableCheck}, {"192.168.1.2", "192.168.1.3"}},
        {{kIdShowReachableCheck, kIdShowFreeCheck, kIdDevicesOnlyCheck}, {"192.168.1.3"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        w.view.checked = c.boxes;
        // Refilling works on the records of the scan above, without a new one. In the third case
        // the devices box narrows the list to .3 although free addresses are switched on; with no
        // box set the list is empty.
        w.presenter.OnRefillLists();
        std::vector<std::string> ips;
        for (const ResultRow& row : w.view.rows) ips.push_back(row.cells[2]);
        EXPECT_EQ(ips, c.ips);
    }
}

// What the protocol command says when the file or the editor fails.
TEST(MainPresenter, ProtocolFailuresAreReportedInTheStatusLine) {
    struct Case {
        ProtocolShown outcome;
        std::string status;
    };
    // Each outcome has its own sentence with the detail in parentheses. An editor that did not
    // start without a hint gets no parentheses, as the notepad.exe case shows.
    const Case cases[] = {
        {{}, ""},  // shown: the earlier text is gone
        {FileFailure(ProtocolShown::NoTemporaryDirectory, "No such file"),
         "Protokoll: kein Verzeichnis für temporäre Dateien (No such file)"},
        {FileFailure(ProtocolShown::NoPrivateDirectory, "Permission denied"),
         "Protokoll: temporäres Verzeichnis nicht anlegbar (Permission denied)"},
        {FileFailure(ProtocolShown::NotWritten, "No space left"),
         "Protokoll konnte nicht geschrieben werden (No space left)"},
        {EditorNotStarted("/x/ed", "QAMO_IP_EDITOR prüfen"),
         "Protokoll: Editor \"/x/ed\" konnte nicht gestartet werden (QAMO_IP_EDITOR prüfen)"},
        {EditorNotStarted("notepad.exe"), "Protokoll: Editor \"notepad.exe\" konnte nicht gestartet werden"},
        {EditorFailed("false", 1), "Protokoll: Editor \"false\" endete mit Fehler (Status 1)"},
    };
    for (const Case& c : cases) {
        Window w;
        w.view.checked = {kIdShowReachableCheck};
        w.view.protocolOutcome = c.outcome;
        // A fixed clock makes the header predictable. The fields are day, month, year, hour and
        // minute, and single digits are padded: 5, 3, 2012, 9, 4 becomes 05.03.2012 09:04.
        w.presenter.SetClock([] { return ProtocolTime{5, 3, 2012, 9, 4}; });
        w.presenter.OnWriteProtocol();
        EXPECT_EQ(w.Status(), c.status);
        EXPECT_EQ(w.view.protocolName, "QAMO_E__.TXT");
        // Only the beginning is compared, so the test does not depend on the rows that follow the
        // header.
        EXPECT_EQ(w.view.protocolBytes.rfind("QAMO_IP Protokoll\t\t vom: 05.03.2012 09:04\r\n", 0), 0u);
        // A failed file or editor must not leave the window locked; the buttons come back in each
        // case.
        for (int id : kCommandButtons) EXPECT_TRUE(w.view.Enabled(id)) << id;
    }
}

TEST(MainPresenter, HelpIsACommandOfItsOwn) {
    Window w;
    // The fake's ShowHelp() returns at once, so the command has begun and ended within this call
    // and none may be reported as running afterwards.
    w.presenter.OnHelpInfo();
    EXPECT_EQ(w.view.helpShown, 1);
    EXPECT_FALSE(w.presenter.CommandRunning());
}

}  // namespace
}  // namespace qamo::test
