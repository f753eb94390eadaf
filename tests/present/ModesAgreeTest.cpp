// Both modes of each search, side by side on the same scripted hosts and
// stopped at the same call: what the window keeps and what its status line
// says must not depend on the mode. The stop points are chosen so that the
// parallel mode's threads cannot change what it kept (a call made before any
// other host's steps could finish, or rows handed over by the sweep's own
// thread), so the comparison holds in every run.
#include "PresenterWindow.h"

#include <gtest/gtest.h>

#include <functional>

namespace qamo::test {
namespace {

struct Outcome {
    std::string status;
    std::vector<std::string> rows;
    std::vector<std::string> rowsAfterWork;  // as handed over while it ran
};

struct Case {
    const char* name;
    bool free;  // the free search from this PC (.20) for 5 addresses, else a range scan
    std::string first, last;
    std::function<void(FakeProbes&)> script;
    // The stop: a probe call, or else the first row shown of this address.
    std::string stopAtCall;
    std::string stopAtRow;
    Outcome expected;
};

Outcome RunMode(const Case& c, bool parallel) {
    Window w;
    w.view.checked = {kIdShowReachableCheck, kIdShowFreeCheck, kIdLookUpNamesCheck};
    if (parallel) w.view.checked.insert(kIdParallelCheck);
    if (c.script) c.script(w.probes);
    const auto stop = [&w, &c] {
        if (c.free)
            w.presenter.OnSearchFree();
        else
            w.presenter.OnScanRange();
    };
    if (!c.stopAtCall.empty())
        w.probes.onCall = [&](const std::string& made) {
            if (made == c.stopAtCall) stop();
        };
    if (!c.stopAtRow.empty())
        w.view.onRowsAppended = [&](const std::vector<ResultRow>& appended) {
            for (const ResultRow& row : appended)
                if (row.cells[kColumnIp] == c.stopAtRow) stop();
        };
    if (c.free) {
        w.view.texts[kIdFreeCountEdit] = "5";
        w.presenter.OnSearchFree();
    } else {
        w.ScanRange(c.first, c.last);
    }
    EXPECT_FALSE(w.presenter.CommandRunning());
    return {w.Status(), Ips(w.view.rows), Ips(w.view.rowsAfterWork)};
}

TEST(ModesAgree, AStopKeepsTheSameRowsAndSaysTheSameInBothModes) {
    const auto unsent = [](FakeProbes& probes) {
        probes.Host("192.168.1.31").ping = kEchoNotSent;
        probes.Host("192.168.1.32").ping = kEchoNotSent;
    };
    const Case cases[] = {
        // The first address's name look-up: nothing is finished before it
        // (.2 and .3 answer; in parallel .3's steps may run meanwhile).
        {"range, in the first host's steps",
         false,
         "192.168.1.2",
         "192.168.1.6",
         {},
         "ResolveHostName 192.168.1.2",
         {},
         {"Angehalten nach 0 von 5 Adressen", {}, {}}},
        // Requests that could not be sent, then the stop: a stop all the same,
        // and the row shown while it ran stays.
        {"range, after requests that could not be sent",
         false,
         "192.168.1.31",
         "192.168.1.34",
         unsent,
         {},
         "192.168.1.31",
         {"Angehalten nach 1 von 4 Adressen", {"192.168.1.31"}, {"192.168.1.31"}}},
        // The walk from .20: .21 free, .22 taken, stopped in .22's steps. The
        // count is that of the addresses finished, not of those begun.
        {"free, in a taken address's steps",
         true,
         {},
         {},
         [](FakeProbes& probes) { probes.Answering("192.168.1.22", std::nullopt, "taken.lab.invalid"); },
         "ResolveHostName 192.168.1.22",
         {},
         {"Angehalten nach 1 Adresse: 1 von 5 freien gefunden", {"192.168.1.21"}, {"192.168.1.21"}}},
        // A dropped candidate (.21 failed) counts as finished, as a row does not.
        {"free, after a dropped address",
         true,
         {},
         {},
         [](FakeProbes& probes) {
             probes.Host("192.168.1.21").ping = -1;
             probes.Answering("192.168.1.22", std::nullopt, "taken.lab.invalid");
         },
         "ResolveHostName 192.168.1.22",
         {},
         {"Angehalten nach 1 Adresse: 0 von 5 freien gefunden", {}, {}}},
        // Stopped while the first silent address is asked once more: nothing
        // is finished, however many the parallel sweep had sent ahead.
        {"free, in the first confirmation",
         true,
         {},
         {},
         {},
         "ConfirmSilence 192.168.1.21",
         {},
         {"Angehalten nach 0 Adressen: 0 von 5 freien gefunden", {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome single = RunMode(c, false);
        const Outcome parallel = RunMode(c, true);
        EXPECT_EQ(single.status, c.expected.status);
        EXPECT_EQ(single.rows, c.expected.rows);
        EXPECT_EQ(single.rowsAfterWork, c.expected.rowsAfterWork);
        EXPECT_EQ(parallel.status, single.status);
        EXPECT_EQ(parallel.rows, single.rows);
        EXPECT_EQ(parallel.rowsAfterWork, single.rowsAfterWork);
    }
}

}  // namespace
}  // namespace qamo::test
