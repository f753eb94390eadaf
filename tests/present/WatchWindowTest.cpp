// The window's "Beobachten" over the fake view and the scripted probes: the
// watch runs until the box is unticked or "Anhalten" is pressed, shows each
// host as it comes and goes, marks what came after the first sweep and what
// went, says what an event means in the status line, and leaves rows that
// the filter, the protocol and the row actions work on.
#include "PresenterWindow.h"
#include "scan/WatchText.h"

#include <gtest/gtest.h>

#include <future>

namespace qamo::test {
namespace {

using namespace std::chrono_literals;

struct WatchWindow : Window {
    WatchTime now = WatchTime{} + 1000h;
    int pauses = 0;
    // Runs at each pause between two sweeps (1, 2, ...), on the watch's worker.
    std::function<void(int pause)> atPause;
    // The list and the status line at each pause, as the window showed them.
    std::vector<std::vector<ResultRow>> rowsAtPause;
    std::vector<std::string> statusAtPause;

    WatchWindow() {
        view.checked = {kIdShowReachableCheck, kIdShowFreeCheck};
        WatchSupport support;
        support.clock = [this] { return now; };
        support.wait = [this](std::chrono::milliseconds pause, std::stop_token) {
            now += pause;
            rowsAtPause.push_back(view.rows);
            statusAtPause.push_back(Status());
            if (atPause) atPause(++pauses);
        };
        support.localNetworks = [] {
            return std::vector<LocalNetwork>{*ParseLocalNetwork("192.168.1.20/24")};
        };
        presenter.SetWatchSupport(std::move(support));
        view.texts[kIdRangeStart] = "192.168.1.1";
        view.texts[kIdRangeEnd] = "192.168.1.5";
    }
    // Ticks "Beobachten" as the user would; returns when the watch has ended.
    void Tick() {
        view.checked.insert(kIdWatchCheck);
        presenter.OnWatchToggled();
    }
    // Unticks it during the watch, as the user would.
    void Untick() {
        view.checked.erase(kIdWatchCheck);
        presenter.OnWatchToggled();
    }
};

TEST(WatchWindow, ShowsWhatComesAndGoesUntilUntickedAndKeepsTheRows) {
    WatchWindow w;
    std::vector<int> liveDuring;
    std::string buttonDuring;
    bool buttonEnabled = false;
    w.atPause = [&](int pause) {
        liveDuring = w.view.liveControls;
        buttonDuring = w.view.Text(kIdScanRangeButton);
        // The list was refilled meanwhile; "Anhalten" still takes a click.
        buttonEnabled = w.view.Enabled(kIdScanRangeButton);
        if (pause == 1) {
            // Between the sweeps: .2 leaves, a new PC comes.
            w.probes.Host("192.168.1.2").ping = 0;
            w.probes.Answering("192.168.1.4", "02:10:00:00:00:04");
        }
        if (pause == 2) w.Untick();
    };
    w.Tick();

    EXPECT_EQ(liveDuring, (std::vector<int>{kIdScanRangeButton, kIdWatchCheck}));
    EXPECT_EQ(buttonDuring, "Anhalten");
    EXPECT_TRUE(buttonEnabled);
    ASSERT_EQ(w.rowsAtPause.size(), 2U);
    // After the first sweep: what was there, unmarked, and the count.
    EXPECT_EQ(Cells(w.rowsAtPause[0], kColumnIp), (std::vector<std::string>{"192.168.1.2", "192.168.1.3"}));
    // The sweeps ask for no reverse names (a DHCP request brings its own).
    EXPECT_EQ(Cells(w.rowsAtPause[0], kColumnName), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(w.statusAtPause[0],
              "Erster Durchlauf: 2 Geräte; beobachte weiter alle 5 s, Ende mit „Anhalten“");
    // The maker device got its service test: cyan, S = 1.
    EXPECT_EQ(w.rowsAtPause[0][1].cells[kColumnS], "1");

    // After the second: .2 gone since it was last seen, .4 new.
    const std::vector<ResultRow>& rows = w.rowsAtPause[1];
    EXPECT_EQ(Cells(rows, kColumnIp),
              (std::vector<std::string>{"192.168.1.2", "192.168.1.3", "192.168.1.4"}));
    EXPECT_EQ(rows[0].cells[kColumnName], "weg seit " + WatchClockText(WatchTime{} + 1000h));
    EXPECT_EQ(rows[2].cells[kColumnName], "neu " + WatchClockText(WatchTime{} + 1000h + 5s));
    EXPECT_NE(rows[2].toolTips[kColumnIp].find("Zuerst gesehen"), std::string::npos);
    // Of the new and the gone host, the status line tells of the new one.
    EXPECT_EQ(w.statusAtPause[1],
              WatchClockText(WatchTime{} + 1000h + 5s) + " neu: 192.168.1.4 02:10:00:00:00:04 (Sweep)");

    // Unticked: the watch has ended, the rows and their marks stay.
    EXPECT_FALSE(w.presenter.CommandRunning());
    EXPECT_FALSE(w.view.IsChecked(kIdWatchCheck));
    EXPECT_EQ(w.view.Text(kIdScanRangeButton), "");  // the label it had before (none in the fake)
    EXPECT_EQ(w.Status(), "Beobachtung beendet: 3 Geräte gesehen, 1 davon weg");
    EXPECT_EQ(Cells(w.view.rows, kColumnName), Cells(rows, kColumnName));
    for (int id : kCommandButtons) EXPECT_TRUE(w.view.Enabled(id)) << id;

    // The protocol holds the watched hosts.
    w.presenter.OnWriteProtocol();
    EXPECT_NE(w.view.protocolBytes.find("Beobachten von: 192.168.1.1 bis: 192.168.1.5"), std::string::npos);
    EXPECT_NE(w.view.protocolBytes.find("192.168.1.4"), std::string::npos);
}

TEST(WatchWindow, AnhaltenEndsItAsUntickingDoes) {
    WatchWindow w;
    w.atPause = [&](int) { w.presenter.OnScanRange(); };  // the button reads "Anhalten"
    w.Tick();
    EXPECT_EQ(w.pauses, 1);
    EXPECT_FALSE(w.presenter.CommandRunning());
    EXPECT_FALSE(w.view.IsChecked(kIdWatchCheck));
    EXPECT_EQ(w.Status(), "Beobachtung beendet: 2 Geräte gesehen");
}

// Hands its sighting over only once the test lets it (after the first
// sweep), so that what the window shows then is known.
class GatedListener final : public WatchListener {
public:
    explicit GatedListener(WatchSighting sighting) : m_sighting(std::move(sighting)) {}
    bool Listen(const std::function<void(const WatchSighting&)>& onHeard, std::stop_token stop,
                std::string&) override {
        go.get_future().wait();
        onHeard(m_sighting);
        heard.set_value();
        while (!stop.stop_requested()) SleepUnlessStopped(std::chrono::seconds(1), stop);
        return true;
    }
    std::promise<void> go, heard;

private:
    WatchSighting m_sighting;
};

TEST(WatchWindow, ADeviceOutsideThisPcsNetworkGetsItsRowAndAPlainStatusLine) {
    WatchWindow w;
    GatedListener* listener = nullptr;
    WatchSupport support;
    support.clock = [&] { return w.now; };
    support.localNetworks = [] { return std::vector<LocalNetwork>{*ParseLocalNetwork("192.168.1.20/24")}; };
    support.makeListener = [&](Probes&, const std::string& nearAddress) -> std::unique_ptr<WatchListener> {
        EXPECT_EQ(nearAddress, "192.168.1.20");
        auto made = std::make_unique<GatedListener>(
            WatchSighting{WatchSource::Dhcp, "192.168.77.9", "02:3A:7D:00:00:77", "kamera-77", "", true});
        listener = made.get();
        return made;
    };
    std::string statusAfterHeard;
    std::vector<ResultRow> rowsAfterHeard;
    support.wait = [&](std::chrono::milliseconds, std::stop_token) {
        // What the listener heard reaches the window before it goes on.
        w.now += 1s;
        listener->go.set_value();
        listener->heard.get_future().wait();
        statusAfterHeard = w.Status();
        rowsAfterHeard = w.view.rows;
        w.Untick();
    };
    w.presenter.SetWatchSupport(std::move(support));
    w.Tick();

    EXPECT_EQ(statusAfterHeard,
              "02:3A:7D:00:00:77 meldet sich mit 192.168.77.9, außerhalb der Netze dieses PCs "
              "(192.168.1.0/24). Um es zu erreichen, braucht der PC eine Adresse im Netz 192.168.77.0/24.");
    const auto outside = std::find_if(rowsAfterHeard.begin(), rowsAfterHeard.end(), [](const ResultRow& row) {
        return row.cells[kColumnIp] == "192.168.77.9";
    });
    ASSERT_NE(outside, rowsAfterHeard.end());
    EXPECT_EQ(outside->cells[kColumnMac], "02:3A:7D:00:00:77");
    EXPECT_NE(outside->cells[kColumnName].find("kamera-77"), std::string::npos);
    EXPECT_NE(outside->cells[kColumnName].find("neu "), std::string::npos);
    EXPECT_NE(outside->toolTips[kColumnIp].find("außerhalb der Netze dieses PCs"), std::string::npos);
    EXPECT_EQ(w.Status(), "Beobachtung beendet: 3 Geräte gesehen");
}

TEST(WatchWindow, IsRefusedWithoutARangeOrWhileAnotherCommandRuns) {
    {
        WatchWindow w;
        w.view.texts[kIdRangeEnd] = "192.168.1";
        w.Tick();
        EXPECT_EQ(w.Status(), "Kein gültiger Bereich zum Beobachten: Start und Ende prüfen");
        EXPECT_FALSE(w.view.IsChecked(kIdWatchCheck));
        EXPECT_TRUE(w.probes.Calls().empty() || w.probes.CallsStartingWith("Ping").empty());
    }
    {
        // A range scan runs: a click on the box is turned away and undone.
        WatchWindow w;
        w.view.duringWork = [&] {
            w.view.duringWork = nullptr;
            w.Tick();
            EXPECT_FALSE(w.view.IsChecked(kIdWatchCheck));
        };
        w.ScanRange("192.168.1.1", "192.168.1.3");
        EXPECT_EQ(w.pauses, 0);
    }
}

TEST(WatchWindow, ASearchAfterTheWatchShowsItsRowsWithoutMarks) {
    WatchWindow w;
    w.atPause = [&](int pause) {
        if (pause == 1) w.probes.Host("192.168.1.2").ping = 0;
        if (pause == 2) w.Untick();
    };
    w.Tick();
    ASSERT_NE(Cells(w.view.rows, kColumnName)[0].find("weg seit"), std::string::npos);
    w.probes.Host("192.168.1.2").ping = 1;
    w.ScanRange("192.168.1.2", "192.168.1.3");
    EXPECT_EQ(Cells(w.view.rows, kColumnName), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(w.view.rows[0].toolTips[kColumnIp], "");
}

}  // namespace
}  // namespace qamo::test
