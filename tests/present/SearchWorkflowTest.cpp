// A technician's searches in the main window, once for both windows: stopping
// a search with its own button and keeping its rows, rows while it runs, the
// filter boxes, sorting by a column, and "Speichern unter…".
#include "PresenterWindow.h"
#include "scan/HostRecord.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace qamo::test {
namespace {

// Stops the search when the probes are asked `call` (on the "window
// thread" of the fake, as a click on "Anhalten" would).
void StopAt(Window& w, const std::string& call, void (MainPresenter::*button)()) {
    w.probes.onCall = [&w, call, button](const std::string& made) {
        if (made == call) (w.presenter.*button)();
    };
}

TEST(StopAndKeep, TheRangeScanKeepsWhatItProbedToTheEndAndTheWindowStays) {
    Window w;
    w.view.checked = {kIdShowReachableCheck, kIdShowFreeCheck};
    StopAt(w, "Ping 192.168.1.5 500", &MainPresenter::OnScanRange);
    w.ScanRange("192.168.1.1", "192.168.1.10");

    EXPECT_EQ(w.Status(), "Angehalten nach 4 von 10 Adressen");
    // .5 was cut short by the stop (its echo request failed): not a free row.
    EXPECT_EQ(Ips(w.view.rows),
              (std::vector<std::string>{"192.168.1.1", "192.168.1.2", "192.168.1.3", "192.168.1.4"}));
    EXPECT_EQ(w.presenter.State().m_hosts.size(), 4u);
    EXPECT_FALSE(w.view.closed);
    EXPECT_FALSE(w.presenter.CommandRunning());
    EXPECT_EQ(w.probes.cancels, 1) << "probes under way end at once";
    EXPECT_FALSE(w.probes.cancelled) << "and work again after the command";

    // The next scan runs in full.
    w.probes.onCall = nullptr;
    w.ScanRange("192.168.1.1", "192.168.1.4");
    EXPECT_EQ(w.presenter.State().m_hosts.size(), 4u);
    EXPECT_TRUE(w.presenter.State().m_hosts[1].Has(HOST_REACHABLE));
}

// The parallel scan keeps the records finished in table order before the
// stop; which those are depends on its threads, what holds does not.
TEST(StopAndKeep, TheParallelScanKeepsOnlyFullyProbedRecordsInTableOrder) {
    Window w;
    w.view.checked = {kIdShowReachableCheck, kIdShowFreeCheck, kIdParallelCheck, kIdLookUpNamesCheck};
    for (int i = 1; i <= 40; i += 3)
        w.probes.Answering("192.168.1." + std::to_string(i), "02:10:00:00:00:01", "pc" + std::to_string(i));
    StopAt(w, "ResolveHostName 192.168.1.22", &MainPresenter::OnScanRange);
    w.ScanRange("192.168.1.1", "192.168.1.40");

    const HostTable& kept = w.presenter.State().m_hosts;
    EXPECT_EQ(w.Status(), "Angehalten nach " + std::to_string(kept.size()) + " von 40 Adressen");
    ASSERT_LT(kept.size(), 40u);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].ip, "192.168.1." + std::to_string(i + 1));
        if (kept[i].Has(HOST_REACHABLE)) {
            EXPECT_TRUE(kept[i].Has(HOST_NAME_KNOWN)) << kept[i].ip;
        }
    }
    EXPECT_EQ(w.view.rowsAfterWork, w.view.rows) << "the rows shown while it ran are the rows that stay";
    EXPECT_FALSE(w.view.closed);
}

TEST(StopAndKeep, TheFreeSearchSaysHowManyItFound) {
    struct Case {
        bool parallel;
        std::string stopAt;
        std::string status;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        // The walk from this PC (.20): .21 free, .22 taken, .23 cut short.
        {false,
         "Ping 192.168.1.23 500",
         "Angehalten nach 2 Adressen: 1 von 5 freien gefunden",
         {"192.168.1.21", "192.168.1.22"}},
        // Stopped while the first batch is sent: nothing is recorded.
        {true, "Ping 192.168.1.23 500", "Angehalten nach 0 Adressen: 0 von 5 freien gefunden", {}},
        // Stopped during the name look-up of .22: what comes before it stays.
        {true,
         "ResolveHostName 192.168.1.22",
         "Angehalten nach 1 Adresse: 1 von 5 freien gefunden",
         {"192.168.1.21"}},
    };
    for (const Case& c : cases) {
        Window w;
        w.probes.Answering("192.168.1.22", std::nullopt, "taken.lab.invalid");
        w.view.checked = {kIdShowFreeCheck, kIdShowReachableCheck, kIdLookUpNamesCheck};
        if (c.parallel) w.view.checked.insert(kIdParallelCheck);
        w.view.texts[kIdFreeCountEdit] = "5";
        StopAt(w, c.stopAt, &MainPresenter::OnSearchFree);
        w.presenter.OnSearchFree();
        EXPECT_EQ(w.Status(), c.status) << c.parallel;
        EXPECT_EQ(Ips(w.view.rows), c.kept) << c.stopAt;
        EXPECT_EQ(w.view.rowsAfterWork, w.view.rows);
        EXPECT_FALSE(w.view.closed);
    }
}

// A press of another command's button during a search does not stop it, and
// a close during it still closes after it.
TEST(StopAndKeep, OnlyTheSearchsOwnButtonStopsIt) {
    Window w;
    w.view.checked = {kIdShowFreeCheck};
    StopAt(w, "Ping 192.168.1.2 500", &MainPresenter::OnSearchFree);
    w.ScanRange("192.168.1.1", "192.168.1.4");
    EXPECT_EQ(w.presenter.State().m_hosts.size(), 4u);
    EXPECT_EQ(w.probes.cancels, 0);

    StopAt(w, "Ping 192.168.1.2 500", &MainPresenter::OnScanRange);
    w.probes.onCall = [&](const std::string& made) {
        if (made == "Ping 192.168.1.2 500") {
            EXPECT_FALSE(w.presenter.OnClose());
        }
    };
    w.ScanRange("192.168.1.1", "192.168.1.4");
    EXPECT_TRUE(w.view.closed);
}

TEST(LiveRows, RowsComeInTableOrderWhileTheSearchRuns) {
    for (const bool parallel : {false, true}) {
        Window w;
        w.view.checked = {kIdShowReachableCheck, kIdShowFreeCheck, kIdLookUpNamesCheck};
        if (parallel) w.view.checked.insert(kIdParallelCheck);
        for (int i = 5; i <= 60; i += 4)
            w.probes.Answering("192.168.1." + std::to_string(i), std::nullopt, "h");
        std::vector<std::string> seenAtPing30;
        std::string statusAtPing30;
        w.probes.onCall = [&](const std::string& made) {
            if (made != "Ping 192.168.1.30 500") return;
            seenAtPing30 = Ips(w.view.rows);
            statusAtPing30 = w.Status();
        };
        w.ScanRange("192.168.1.1", "192.168.1.60");
        EXPECT_EQ(w.view.rowsAfterWork, w.view.rows) << parallel;
        ASSERT_EQ(w.view.rows.size(), 60u);
        if (!parallel) {
            // One at a time: every address before it is a row already, and
            // the status line counts as the command line does.
            EXPECT_EQ(seenAtPing30.size(), 29u);
            EXPECT_EQ(statusAtPing30, "Teste IP: 192.168.1.30 (30/60)");
        }
    }
}

TEST(Filters, AChangedBoxAppliesAtOnceAndNoBoxIsExplained) {
    Window w;
    w.ScanRange("192.168.1.1", "192.168.1.4");
    EXPECT_TRUE(w.view.rows.empty());
    EXPECT_EQ(w.Status(), "Keine Ausgabe gewählt: Haken unter „Einstellung der Ausgaben“ setzen");

    w.view.checked = {kIdShowReachableCheck};
    w.presenter.OnFilterChanged();
    EXPECT_EQ(Ips(w.view.rows), (std::vector<std::string>{"192.168.1.2", "192.168.1.3"}));
    w.view.checked = {kIdDevicesOnlyCheck};
    w.presenter.OnFilterChanged();
    EXPECT_EQ(Ips(w.view.rows), (std::vector<std::string>{"192.168.1.3"}));

    // During a search the boxes take no input; the rows there come from the
    // boxes as they were when it began.
    w.view.checked = {kIdShowFreeCheck};
    w.view.duringWork = [&] {
        w.view.checked = {kIdShowReachableCheck};
        w.presenter.OnFilterChanged();
        EXPECT_TRUE(w.view.rows.empty());
    };
    w.ScanRange("192.168.1.1", "192.168.1.4");
    EXPECT_NE(w.Status(), "Keine Ausgabe gewählt: Haken unter „Einstellung der Ausgaben“ setzen");
}

TEST(Sorting, AHeaderClickSortsThenReversesThenGoesBackToTableOrder) {
    Window w;
    w.view.checked = {kIdShowReachableCheck, kIdShowFreeCheck};
    w.probes.Answering("192.168.1.9", "00:1A:2B:00:00:09", "Zeta");
    w.probes.Answering("192.168.1.10", std::nullopt, "alpha");
    w.view.checked.insert(kIdLookUpNamesCheck);
    w.ScanRange("192.168.1.8", "192.168.1.11");
    const std::vector<std::string> tableOrder{"192.168.1.8", "192.168.1.9", "192.168.1.10", "192.168.1.11"};
    EXPECT_EQ(Ips(w.view.rows), tableOrder);

    w.presenter.OnSortColumn(kColumnName);
    EXPECT_EQ(w.view.sortMark, (RowOrder{kColumnName, true}));
    // Empty names first (in table order), then without regard to case.
    EXPECT_EQ(Ips(w.view.rows),
              (std::vector<std::string>{"192.168.1.8", "192.168.1.11", "192.168.1.10", "192.168.1.9"}));
    w.presenter.OnSortColumn(kColumnName);
    EXPECT_EQ(Ips(w.view.rows),
              (std::vector<std::string>{"192.168.1.9", "192.168.1.10", "192.168.1.8", "192.168.1.11"}));
    w.presenter.OnSortColumn(kColumnName);
    EXPECT_EQ(w.view.sortMark, RowOrder{});
    EXPECT_EQ(Ips(w.view.rows), tableOrder);

    // The order holds for the next search's final rows.
    w.presenter.OnSortColumn(kColumnIp);
    w.presenter.OnSortColumn(kColumnIp);
    w.ScanRange("192.168.1.8", "192.168.1.11");
    EXPECT_EQ(Ips(w.view.rows),
              (std::vector<std::string>{"192.168.1.11", "192.168.1.10", "192.168.1.9", "192.168.1.8"}));
}

std::string FileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

TEST(SaveAs, WritesTheShownRowsInTheChosenFormat) {
    TemporaryDirectory folder;
    struct Case {
        std::string name;
        std::size_t format;
        std::string written;  // file name after the extension rule
        std::string starts;
    };
    const Case cases[] = {
        {"lan", 0, "lan.csv",
         "ip,reachable,mac_known,name_known,service_open,qamo_device,mac,vendor,name,arp_only,"
         "unknown,conflict_mac,late_answers,max_tries,name_source\r\n"
         "192.168.1.2,1,"},
        {"lan", 1, "lan.json", "{"},
        {"lan.txt", 2, "lan.txt", "QAMO_IP Protokoll\t\t vom: 05.03.2012 09:04\r\n"},
        {"keep.extension", 0, "keep.extension", "ip,"},
    };
    for (const Case& c : cases) {
        Window w;
        w.presenter.SetClock([] { return ProtocolTime{5, 3, 2012, 9, 4}; });
        w.view.checked = {kIdShowReachableCheck};
        w.ScanRange("192.168.1.1", "192.168.1.4");
        w.view.saveAnswer = MainView::SaveTarget{folder.Path() / c.name, c.format};
        w.presenter.OnSaveAs();
        EXPECT_EQ(w.view.suggestedSaveName, "qamo-ip-2012-03-05-0904");
        ASSERT_EQ(w.view.offeredFormats.size(), 3u);
        EXPECT_EQ(w.Status(), "Gespeichert: " + c.written);
        const std::string text = FileText(folder.Path() / c.written);
        EXPECT_EQ(text.rfind(c.starts, 0), 0u) << c.written << ":\n" << text;
        EXPECT_EQ(text.find("192.168.1.1,"), std::string::npos) << "free rows are not shown, not saved";
    }
}

// A report saved after a stop covers the addresses scanned, so that a later
// comparison with it does not call the rest of the range new.
TEST(SaveAs, AStoppedScanIsSavedWithTheRangeItCovered) {
    TemporaryDirectory folder;
    Window w;
    w.view.checked = {kIdShowReachableCheck, kIdShowFreeCheck};
    StopAt(w, "Ping 192.168.1.5 500", &MainPresenter::OnScanRange);
    w.ScanRange("192.168.1.1", "192.168.1.10");
    w.view.saveAnswer = MainView::SaveTarget{folder.Path() / "halb.json", 1};
    w.presenter.OnSaveAs();
    const std::string text = FileText(folder.Path() / "halb.json");
    EXPECT_NE(text.find("\"last\": \"192.168.1.4\""), std::string::npos) << text;
}

// A name typed without extension gets one; the dialog asked only about the
// name as typed, so an existing file of the name with extension is kept.
TEST(SaveAs, AnAddedExtensionNeverReplacesAFileUnasked) {
    TemporaryDirectory folder;
    { std::ofstream(folder.Path() / "lan.csv", std::ios::binary) << "older\n"; }
    Window w;
    w.view.saveAnswer = MainView::SaveTarget{folder.Path() / "lan", 0};
    w.presenter.OnSaveAs();
    EXPECT_EQ(w.Status().rfind("Nicht gespeichert: lan.csv: gibt es schon", 0), 0u) << w.Status();
    EXPECT_EQ(FileText(folder.Path() / "lan.csv"), "older\n");
}

TEST(SaveAs, ACancelledDialogWritesNothingAndAFailureSaysWhy) {
    TemporaryDirectory folder;
    Window w;
    w.view.saveAnswer.reset();
    w.presenter.OnSaveAs();
    EXPECT_EQ(w.Status(), "") << "the command replaced the earlier text";
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));

    w.view.saveAnswer = MainView::SaveTarget{folder.Path() / "missing" / "lan.csv", 0};
    w.presenter.OnSaveAs();
    EXPECT_EQ(w.Status().rfind("Nicht gespeichert: lan.csv: ", 0), 0u) << w.Status();
    for (int id : kCommandButtons) EXPECT_TRUE(w.view.Enabled(id)) << id;
}

}  // namespace
}  // namespace qamo::test
