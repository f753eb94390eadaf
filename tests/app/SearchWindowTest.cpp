// The searches and the list refill as the user sees them: buttons, status
// line, rows with their texts and colours, the filter boxes.
#include "WindowFixture.h"
#include "platform/RunWhileWaiting.h"
#include "scan/ResultRows.h"
#include "widgets/CIPAddressCtrl.h"
#include "widgets/CListCtrlEx.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolTip>

#include <gtest/gtest.h>

#include <atomic>
#include <regex>

namespace qamo::test {
namespace {

// A small LAN: a named PC, a device with its control service, a device
// without it, a host with the service port open, the rest silent.
void ScriptLan(FakeProbes& probes) {
    // The own address lies outside the ranges scanned below and is where the free search sets out
    // from.
    probes.SetLocalAddresses("192.168.1.20");
    probes.Host("192.168.1.20").mac = "02:10:00:00:00:20";
    probes.Answering("192.168.1.2", "02:10:00:00:00:02", "buero-pc.lab.invalid");
    // The name is scripted on purpose although no row is expected to show it: a device's row has
    // an empty name cell.
    probes.Answering("192.168.1.3", "02:3A:7D:00:00:03", "geraet.lab.invalid").openPorts = {"60117"};
    // Lower-case hex: the MAC must still be recognised as a device's, while the list shows it as
    // it was given.
    probes.Answering("192.168.1.4", "02:3a:7d:00:00:04");
    // Not a device's MAC, so any device service colour on this row comes from the open port alone.
    probes.Answering("192.168.1.5", "02:10:00:00:00:05").openPorts = {"60117"};
}

// Sets the state instead of toggling it, so a call with the value the box already has changes
// nothing.
void Check(const OpenWindow& open, int id, bool checked) { open.Control<QCheckBox>(id)->setChecked(checked); }

// The probing runs on a worker, but click() returns only when the search is over, so callers can
// read rows, status and state straight away.
void ScanRange(const OpenWindow& open, const char* first, const char* last) {
    open.Control<CIPAddressCtrl>(1020)->setText(QString::fromLatin1(first));
    open.Control<CIPAddressCtrl>(1021)->setText(QString::fromLatin1(last));
    open.Control<QPushButton>(1025)->click();
}

// One list row as the user sees it. The defaulted comparison takes in the colour, so a wrong
// background fails a test just like a wrong text.
struct Row {
    QString p, s, ip, mac, vendor, name;
    Colorref colour;
    bool operator==(const Row&) const = default;
};

// Reads the rows in the order shown, so comparing two results also compares their order.
std::vector<Row> Rows(const OpenWindow& open) {
    auto* list = open.Control<CListCtrlEx>(1015);
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(list->GetItemCount()));
    for (int r = 0; r < list->GetItemCount(); ++r)
        rows.push_back({list->GetItemText(r, 0), list->GetItemText(r, 1), list->GetItemText(r, 2),
                        list->GetItemText(r, 3), list->GetItemText(r, 4), list->GetItemText(r, 5),
                        list->RowBackground(r)});
    return rows;
}

// Lives in Row's namespace so that googletest finds it and prints a failed comparison as readable
// rows instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << qPrintable(row.p) << ' ' << qPrintable(row.s) << ' ' << qPrintable(row.ip) << ' '
               << qPrintable(row.mac) << ' ' << qPrintable(row.vendor) << ' ' << qPrintable(row.name) << " #"
               << std::hex << row.colour;
}

TEST(SearchWindow, RangeScanShowsEveryAddressWithItsTextsAndColour) {
    const OpenWindow open = ShowMainWindow(ScriptLan);
    for (int id : {1024, 1027, 1032, 1033}) Check(open, id, true);
    ScanRange(open, "192.168.1.1", "192.168.1.6");

    const Palette p;
    // Of the six addresses four answer, which is the count in the summary below. The name of .3
    // stays empty although ScriptLan gives it one, and .5 has the service colour without being a
    // device.
    const std::vector<Row> expected = {
        {"0", "0", "192.168.1.1", "", "", "", p.ColourFree},
        {"1", "0", "192.168.1.2", "02:10:00:00:00:02", "lokal verwaltet", "buero-pc.lab.invalid",
         p.ColourOccupied},
        {"1", "1", "192.168.1.3", "02:3A:7D:00:00:03", "lokal verwaltet", "", p.ColourDeviceService},
        {"1", "0", "192.168.1.4", "02:3a:7d:00:00:04", "lokal verwaltet", "", p.ColourDevice},
        {"1", "1", "192.168.1.5", "02:10:00:00:00:05", "lokal verwaltet", "", p.ColourDeviceService},
        {"0", "0", "192.168.1.6", "", "", "", p.ColourFree},
    };
    EXPECT_EQ(Rows(open), expected);
    // The one-at-a-time scan ends with the parallel scan's summary.
    EXPECT_TRUE(std::regex_match(open.Status().toStdString(),
                                 std::regex("6 Adressen in [0-9]+,[0-9] s: 4 erreichbar")))
        << open.Status().toStdString();
    EXPECT_EQ(open.window->State().m_workModeText, "IP Bereichssuche von: 192.168.1.1 bis: 192.168.1.6");
    // The hidden plain list carries the same rows without colours.
    auto* plain = open.Control<ReportListView>(1037);
    // Stops the test on a wrong count, since the next check reads row 1, the named PC at .2.
    ASSERT_EQ(plain->GetItemCount(), 6);
    EXPECT_EQ(plain->GetItemText(1, 5), "buero-pc.lab.invalid");
    EXPECT_EQ(plain->model()->headerData(3, Qt::Horizontal).toString(), "MAC");
    EXPECT_EQ(plain->model()->headerData(4, Qt::Horizontal).toString(), "Hersteller");
    // The focus starts on 1007 when the window opens and rests on 1032 after a scan.
    EXPECT_EQ(open.window->focusWidget(), open.Control(1032));
}

TEST(SearchWindow, ParallelBoxSwitchesTheModeWithTheSameRows) {
    const OpenWindow open = ShowMainWindow(ScriptLan);
    auto* parallel = open.Control<QCheckBox>(1038);
    ASSERT_NE(parallel, nullptr);
    EXPECT_EQ(parallel->text(), "Parallel suchen (schnell)");
    EXPECT_FALSE(parallel->isChecked()) << "unticked at every start";
    for (int id : {1024, 1027, 1032, 1033}) Check(open, id, true);

    ScanRange(open, "192.168.1.1", "192.168.1.6");
    // Kept as the yardstick for the parallel scan, so that texts, colours and order all have to
    // agree between the modes.
    const std::vector<Row> oneAtATime = Rows(open);
    // The one-at-a-time mode must not touch the sweep at all; that makes the count of one further
    // down proof of the switch.
    EXPECT_TRUE(open.probes->sweep.Sweeps().empty());

    Check(open, 1038, true);
    ScanRange(open, "192.168.1.1", "192.168.1.6");
    EXPECT_EQ(Rows(open), oneAtATime);
    ASSERT_EQ(open.probes->sweep.Sweeps().size(), 1u) << "all six addresses in one sweep";
    EXPECT_EQ(open.probes->sweep.Sweeps()[0].size(), 6u);
    // The worker's last texts may still be on their way to the window.
    QCoreApplication::processEvents();
    EXPECT_TRUE(open.Status().startsWith("6 Adressen in "));
    EXPECT_TRUE(open.Status().endsWith(" s: 4 erreichbar"));
    for (int id : {1022, 1025, 1030}) EXPECT_TRUE(open.Control<QPushButton>(id)->isEnabled()) << id;

    // The free search follows the box too.
    open.Control<QLineEdit>(1017)->setText(QStringLiteral("2"));
    open.Control<QPushButton>(1022)->click();
    // One sweep more than before. Nothing answers just after the own address in ScriptLan, so the
    // first two addresses are both free and no further sweep is needed.
    EXPECT_EQ(open.probes->sweep.Sweeps().size(), 2u);
    EXPECT_EQ(open.window->State().m_hosts.size(), 2u);
    for (int id : {1022, 1025, 1030}) EXPECT_TRUE(open.Control<QPushButton>(id)->isEnabled()) << id;
}

// The vendor of a MAC has a column of its own after the MAC, with the whole
// name as its tooltip; the registry fixture is set in main().
TEST(SearchWindow, VendorColumnWithTheWholeNameAsTooltip) {
    const OpenWindow open = ShowMainWindow([](FakeProbes& probes) {
        ScriptLan(probes);
        probes.Answering("192.168.1.7", "00:1a:2b:00:00:07", "alpha.lab.invalid");
        probes.Answering("192.168.1.8", "70:B3:D5:1F:00:08");
    });
    // 1033 stays unticked, so the free .6 gets no row. The rows are .2, .3, .4, .5, .7 and .8,
    // which puts the two hosts added here at rows 4 and 5.
    for (int id : {1024, 1032}) Check(open, id, true);
    ScanRange(open, "192.168.1.2", "192.168.1.8");

    auto* list = open.Control<CListCtrlEx>(1015);
    const QAbstractItemModel* model = list->model();
    // Asks the model directly, so that a missing tooltip (an invalid value) can be told from an
    // empty text.
    const auto tip = [&](int row, int column) { return model->index(row, column).data(Qt::ToolTipRole); };
    ASSERT_EQ(list->GetItemText(4, 2), "192.168.1.7");
    // The MAC was scripted in lower case, so the vendor lookup has to work whatever the case of
    // the digits.
    EXPECT_EQ(list->GetItemText(4, 4), "Alpha Netz, GmbH");
    EXPECT_EQ(tip(4, 4).toString(), "Alpha Netz, GmbH");
    EXPECT_EQ(tip(5, 4).toString(), "Mittel Block AG");
    EXPECT_FALSE(tip(4, 2).isValid());
    EXPECT_FALSE(tip(4, 3).isValid());
    EXPECT_EQ(tip(4, 5).toString(), "alpha.lab.invalid (Quelle: DNS)")
        << "the whole name, for a name cut short, and its source";
    // The maker's devices and the lab hosts have locally administered MACs.
    EXPECT_EQ(list->GetItemText(0, 4), "lokal verwaltet");
    EXPECT_EQ(list->GetItemText(1, 4), "lokal verwaltet");
    EXPECT_EQ(open.Control<ReportListView>(1037)->GetItemToolTip(4, 4), "Alpha Netz, GmbH");

    // Resting the mouse on the cell shows it.
    const QPoint centre = list->visualRect(model->index(4, 4)).center();
    // The event goes to the viewport, which is where an item view receives tooltip events;
    // visualRect uses the viewport's coordinates as well.
    QHelpEvent help(QEvent::ToolTip, centre, list->viewport()->mapToGlobal(centre));
    QApplication::sendEvent(list->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), "Alpha Netz, GmbH");
    // QToolTip is shared by the whole process, so the tip is taken down before other tests run.
    QToolTip::hideText();
}

// Hosts without a reverse name give their own (NetBIOS, mDNS); the name
// cell's tooltip says where each name came from, in both modes.
TEST(SearchWindow, NameToolTipSaysWhereTheNameCameFrom) {
    // One host for each source of a name, and .10 with none.
    const OpenWindow open = ShowMainWindow([](FakeProbes& probes) {
        probes.Answering("192.168.1.7", "00:1a:2b:00:00:07", "alpha.lab.invalid");
        probes.Answering("192.168.1.8", "00:1a:2b:00:00:08").ownName = {"LAGER-PC", NameSource::NetBios};
        probes.Answering("192.168.1.9", "00:1a:2b:00:00:09").ownName = {"drucker-halle.local",
                                                                        NameSource::Mdns};
        probes.Answering("192.168.1.10", "00:1a:2b:00:00:10");
    });
    for (int id : {1024, 1032}) Check(open, id, true);
    // Both passes use the same window, so the second scan also has to replace the rows and
    // tooltips of the first.
    for (const bool parallel : {false, true}) {
        SCOPED_TRACE(parallel ? "parallel" : "one at a time");
        Check(open, 1038, parallel);
        ScanRange(open, "192.168.1.7", "192.168.1.10");
        auto* list = open.Control<CListCtrlEx>(1015);
        const QAbstractItemModel* model = list->model();
        const auto tip = [&](int row) { return model->index(row, 5).data(Qt::ToolTipRole); };
        // Row 0 is .7 and row 3 is .10: the rows follow the numeric order of the addresses,
        // whereas sorted as text .10 would come first.
        ASSERT_EQ(model->rowCount(), 4);
        EXPECT_EQ(list->GetItemText(1, 5), "LAGER-PC");
        EXPECT_EQ(list->GetItemText(2, 5), "drucker-halle.local");
        EXPECT_EQ(tip(0).toString(), "alpha.lab.invalid (Quelle: DNS)");
        EXPECT_EQ(tip(1).toString(), "LAGER-PC (Quelle: NetBIOS)");
        EXPECT_EQ(tip(2).toString(), "drucker-halle.local (Quelle: mDNS)");
        EXPECT_EQ(list->GetItemText(3, 5), "");
        EXPECT_FALSE(tip(3).isValid()) << "no name, no tooltip";
    }
}

TEST(SearchWindow, FilterBoxesAndRefillChangeTheRows) {
    const OpenWindow open = ShowMainWindow(ScriptLan);
    Check(open, 1032, true);
    ScanRange(open, "192.168.1.1", "192.168.1.6");
    EXPECT_EQ(Rows(open).size(), 4u) << "reachable hosts only";

    struct Case {
        bool reachable, free, devices;
        std::vector<QString> ips;
    };
    // The first case leaves the two silent addresses. In the second the device filter cuts the six
    // hosts down to .3 and .4; .5 drops out because an open service port does not make it a
    // device. The last case lets nothing through.
    const Case cases[] = {
        {false, true, false, {"192.168.1.1", "192.168.1.6"}},
        {true, true, true, {"192.168.1.3", "192.168.1.4"}},
        {false, false, false, {}},
    };
    for (const Case& c : cases) {
        Check(open, 1032, c.reachable);
        Check(open, 1033, c.free);
        Check(open, 1034, c.devices);
        // Refills from the hosts the scan above has left in the window; no new search is needed
        // for a changed filter.
        open.Control<QPushButton>(1030)->click();
        std::vector<QString> ips;
        for (const Row& row : Rows(open)) ips.push_back(row.ip);
        EXPECT_EQ(ips, c.ips);
        // The six columns stay even when no row passes the filter.
        EXPECT_EQ(open.Control<CListCtrlEx>(1015)->GetHeaderItemCount(), 6);
    }
}

TEST(SearchWindow, ButtonsAreDisabledWhileProbingAndTheWindowKeepsUpdating) {
    const OpenWindow open = ShowMainWindow(ScriptLan);
    // Atomic because the probe callback counts on the worker while the test reads on the window's
    // thread. The two vectors are filled on the window's thread only.
    std::atomic<int> pings{0};
    std::vector<bool> enabledDuringProbe;
    std::vector<QString> statusDuringProbe;
    open.probes->onCall = [&](const std::string& call) {
        // Calls other than pings are left out, so each vector gets one entry for each ping.
        if (call.rfind("Ping ", 0) != 0) return;
        ++pings;
        // The window answers while the worker probes: ask it what it shows.
        RunOnUiAndWait(open.window.get(), [&] {
            // The scan's own button stays: it reads "Anhalten".
            enabledDuringProbe.push_back(open.Control(1022)->isEnabled() || open.Control(1030)->isEnabled() ||
                                         !open.Control(1025)->isEnabled() ||
                                         open.Control<QPushButton>(1025)->text() != "Anhalten");
            statusDuringProbe.push_back(open.Status());
        });
    };
    ScanRange(open, "192.168.1.1", "192.168.1.3");
    // One ping for each of the three addresses, the silent .1 included.
    EXPECT_EQ(pings.load(), 3);
    // An entry is false only if 1022 and 1030 are disabled while 1025 is enabled and reads
    // "Anhalten"; any other mix gives true.
    EXPECT_EQ(enabledDuringProbe, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(statusDuringProbe.back(), "Teste IP: 192.168.1.3 (3/3)");
    for (int id : {1022, 1025, 1030}) EXPECT_TRUE(open.Control(id)->isEnabled()) << id;
}

TEST(SearchWindow, NoOtherCommandGetsInWhileASearchRuns) {
    const OpenWindow open = ShowMainWindow(ScriptLan);
    bool pressed = false;
    std::vector<bool> commandButtonsEnabled;
    open.probes->onCall = [&](const std::string& call) {
        // The second of three addresses, so the search is under way and not yet at its end. The
        // flag limits the presses to one time.
        if (pressed || call != "Ping 192.168.1.2 500") return;
        pressed = true;
        // Presses that do not come through user input (an accessibility
        // tool, a script) are turned away too; the buttons look disabled.
        RunOnUiAndWait(open.window.get(), [&] {
            for (int id : {1007, 1022, 1025, 1030, 1059})
                commandButtonsEnabled.push_back(open.Control(id)->isEnabled());
            open.Control<QPushButton>(1007)->click();
            open.Control<QPushButton>(1059)->click();
        });
    };
    ScanRange(open, "192.168.1.1", "192.168.1.3");
    // Without this the checks below could pass although no button had been pressed at all.
    EXPECT_TRUE(pressed);
    EXPECT_EQ(commandButtonsEnabled, (std::vector<bool>{false, false, true, false, false}))
        << "only the scan's own button, to stop it";
    EXPECT_TRUE(open.Control(2)->isEnabled()) << "Beenden stays usable";
    EXPECT_TRUE(open.window->isVisible());
    // The scan as set up here makes no such call itself, so one would have come from the server
    // test.
    EXPECT_TRUE(open.probes->CallsStartingWith("TestTcpPort").empty()) << "no server test started";
    // The presses did not cut the scan short either: all three addresses are in the table.
    EXPECT_EQ(open.window->State().m_hosts.size(), 3u);
    for (int id : {1007, 1022, 1025, 1030, 1059}) EXPECT_TRUE(open.Control(id)->isEnabled()) << id;
}

TEST(SearchWindow, ALinkLostDuringTheSearchIsReportedInTheStatusLine) {
    const OpenWindow open = ShowMainWindow(ScriptLan);
    LinkState up;
    up.known = true;
    up.interfaceName = "eth0";
    up.carrier = true;
    LinkState bounced = up;
    // Down and up again makes two changes. The carrier is there in both readings, so only this
    // counter gives the interruption away.
    bounced.carrierChanges = 2;
    // Handed out in this order: the first reading belongs to the start of the search, the second
    // to its end.
    open.probes->linkStates = {up, bounced};
    // Counts the readings made before the scan, so that only the scan's own two are checked.
    const std::size_t linkReads = open.probes->CallsStartingWith("GetLinkState 192.168.1.20").size();
    ScanRange(open, "192.168.1.1", "192.168.1.3");
    EXPECT_EQ(open.Status(),
              QString::fromUtf8(
                  "Netzwerkverbindung (eth0) während der Suche unterbrochen: Ergebnis nicht zuverlässig"));
    EXPECT_EQ(open.probes->CallsStartingWith("GetLinkState 192.168.1.20").size() - linkReads, 2u)
        << "before and after";
    // Too long for the line: cut with "…", the whole text as tooltip.
    EXPECT_TRUE(open.Control<QLabel>(1026)->text().endsWith(QString::fromUtf8("…")));

    // Two equal readings: the warning must not outlast the search it belongs to, and the normal
    // summary returns.
    open.probes->linkStates = {up, up};
    Check(open, 1032, true);
    ScanRange(open, "192.168.1.1", "192.168.1.3");
    EXPECT_TRUE(std::regex_match(open.Status().toStdString(),
                                 std::regex("3 Adressen in [0-9]+,[0-9] s: 2 erreichbar")))
        << open.Status().toStdString();
}

TEST(SearchWindow, AFailingSearchGivesTheButtonsBackAndSaysSo) {
    const OpenWindow open = ShowMainWindow(ScriptLan);
    // The exception is raised while the worker probes, so the search has to carry the failure back
    // to the window.
    open.probes->onCall = [](const std::string& call) {
        if (call.rfind("ResolveHostName", 0) == 0) throw std::runtime_error("resolver gone");
    };
    // Names are looked up only with this box ticked; without it the scripted failure would not
    // happen.
    Check(open, 1024, true);
    ScanRange(open, "192.168.1.1", "192.168.1.3");
    for (int id : {1022, 1025, 1030}) EXPECT_TRUE(open.Control(id)->isEnabled()) << id;
    EXPECT_TRUE(open.Status().startsWith("Fehler bei der Suche"));
    // Only what was probed to the end is shown; the rest is not claimed free.
    EXPECT_EQ(open.window->State().m_hosts.size(), 1u);
}

TEST(SearchWindow, TooLargeRangeIsRefusedWithTheNumberOfAddresses) {
    const OpenWindow open = ShowMainWindow(ScriptLan);
    // Two times 65536 addresses plus one, 131073 in all; the range has to be refused before the
    // first ping.
    ScanRange(open, "10.0.0.1", "10.2.0.1");
    EXPECT_TRUE(open.probes->CallsStartingWith("Ping ").empty());
    EXPECT_TRUE(open.Status().startsWith(QString::fromUtf8("Bereich zu groß")));
    EXPECT_TRUE(open.window->State().m_hosts.empty());
}

TEST(SearchWindow, WithoutEchoPrivilegeNoSearchRunsAndTheStatusLineSaysWhy) {
    const OpenWindow open = ShowMainWindow([](FakeProbes& probes) {
        ScriptLan(probes);
        probes.echoAllowed = false;
    });
    // Free addresses would be listed, so a search that took the missing answers for free addresses
    // would be noticed.
    Check(open, 1033, true);
    ScanRange(open, "192.168.1.1", "192.168.1.6");
    // The free search is tried after the range scan, since both depend on the echo and both have
    // to refuse.
    open.Control<QPushButton>(1022)->click();
    EXPECT_TRUE(open.probes->CallsStartingWith("Ping ").empty());
    EXPECT_TRUE(open.window->State().m_hosts.empty()) << "no address is reported free";
    EXPECT_TRUE(open.Status().contains("setcap cap_net_raw+ep auf qamo-ip-probe"));
    for (int id : {1022, 1025, 1030}) EXPECT_TRUE(open.Control(id)->isEnabled()) << id;
}

TEST(SearchWindow, FreeSearchFromTheOwnAddressFindsTheWantedCount) {
    const OpenWindow open = ShowMainWindow([](FakeProbes& probes) {
        ScriptLan(probes);
        probes.Answering("192.168.1.21", "02:10:00:00:00:21");
    });
    // Replaces the 5 that the field holds when the window opens.
    open.Control<QLineEdit>(1017)->setText("2");
    Check(open, 1032, true);
    Check(open, 1033, true);
    open.Control<QPushButton>(1022)->click();

    std::vector<QString> ips;
    for (const Row& row : Rows(open)) ips.push_back(row.ip);
    // The search sets out after the own .20. It finds .21 taken, then .22 and .23 free, and stops
    // at the wanted two; .21 has a row because 1032 is ticked as well.
    EXPECT_EQ(ips, (std::vector<QString>{"192.168.1.21", "192.168.1.22", "192.168.1.23"}));
    EXPECT_EQ(open.window->State().m_workModeText, "Freie IPs Anz.:2");
    // The one-at-a-time search ends with the parallel search's summary.
    EXPECT_TRUE(std::regex_match(open.Status().toStdString(),
                                 std::regex("3 Adressen in [0-9]+,[0-9] s: 2 frei, 1 erreichbar")))
        << open.Status().toStdString();
}

// The refill puts all rows into each list in one insertion; their colours
// are set before the list shows them, so no row is repainted on its own.
TEST(SearchWindow, RefillInsertsTheRowsOfEachListAtOnce) {
    const OpenWindow open = ShowMainWindow(ScriptLan);
    for (int id : {1032, 1033}) Check(open, id, true);
    ScanRange(open, "192.168.1.1", "192.168.1.6");
    // The casts give both lists one common type, which the braced list needs.
    for (QAbstractItemView* list : {static_cast<QAbstractItemView*>(open.Control<CListCtrlEx>(1015)),
                                    static_cast<QAbstractItemView*>(open.Control<ReportListView>(1037))}) {
        // Connected after the scan, so only the refill triggered below is counted.
        QSignalSpy inserted(list->model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(list->model(), &QAbstractItemModel::dataChanged);
        open.Control<QPushButton>(1030)->click();
        ASSERT_EQ(inserted.count(), 1);
        // The signal carries the parent, then the first and the last row, both inclusive: 0 to 5
        // are the six rows.
        EXPECT_EQ(inserted[0][1].toInt(), 0);
        EXPECT_EQ(inserted[0][2].toInt(), 5);
        // A colour set after the insertion would change existing rows and be reported here.
        EXPECT_EQ(changed.count(), 0);
    }
    EXPECT_EQ(Rows(open).back().colour, Palette().ColourFree);
}

TEST(SearchWindow, RowColoursArePaintedAcrossTheRow) {
    const OpenWindow open = ShowMainWindow(ScriptLan);
    for (int id : {1032, 1033}) Check(open, id, true);
    // Gives a free row and an occupied one; the pixel is taken from the second, row 1.
    ScanRange(open, "192.168.1.1", "192.168.1.2");
    auto* list = open.Control<CListCtrlEx>(1015);
    const QImage image = list->grab().toImage();
    const std::optional<QRect> cell = list->GetSubItemRect(1, 2);
    ASSERT_TRUE(cell);
    const QRect ipCell = *cell;
    // A third of the cell's width right of its centre, so that the pixel shows the background and
    // not a letter: in a cell 90 pixels wide that is 30 to the right. The cell's place is known in
    // the viewport, but the picture is of the whole list with its header, so it has to be mapped
    // first.
    const QPoint inside = list->viewport()->mapTo(list, ipCell.center() + QPoint(ipCell.width() / 3, 0));
    const QColor pixel = image.pixelColor(inside);
    EXPECT_EQ(pixel, QColor(255, 220, 220)) << "occupied row";
}

}  // namespace
}  // namespace qamo::test
