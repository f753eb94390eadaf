// The steps every front end takes around a search: the link check before and
// after, the failure texts, and the close/stop state of a window command.
#include "present/CommandState.h"
#include "present/SearchSteps.h"
#include "support/FakeProbes.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace qamo::test {
namespace {

// A working link; the cases change only the carrier, so a lost link differs from it in nothing
// else.
LinkState Up() {
    LinkState up;
    up.known = true;
    up.interfaceName = "eth0";
    up.carrier = true;
    return up;
}

TEST(SearchSteps, TheVerdictNamesAFailureOrALostLink) {
    LinkState down = Up();
    down.carrier = false;
    struct Case {
        const char* what;
        std::vector<LinkState> links;
        std::function<void()> search;
        bool stop;
        SearchVerdict expected;
        std::size_t linkReads;
    };
    // The last number tells whether the link was read again after the search. It is 2 when the
    // search ran to its end, but 1 when it threw or was stopped: the second state "down" is then
    // never read, and no lost link is reported beside the failure or the stop.
    const Case cases[] = {
        {"in order", {Up(), Up()}, [] {}, false, {}, 2},
        {"link down",
         {Up(), down},
         [] {},
         false,
         {"", "Netzwerkverbindung (eth0) während der Suche unterbrochen: Ergebnis nicht zuverlässig"},
         2},
        {"throws",
         {Up(), down},
         [] { throw std::runtime_error("kaputt"); },
         false,
         {"Fehler bei der Suche: kaputt", ""},
         1},
        {"throws no std::exception", {Up(), Up()}, [] { throw 7; }, false, {"Fehler bei der Suche", ""}, 1},
        {"stopped: the result is not shown", {Up(), down}, [] {}, true, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeProbes probes;
        probes.linkStates = c.links;
        std::stop_source stop;
        if (c.stop) stop.request_stop();
        const SearchVerdict verdict = RunWithLinkCheck(probes, "192.168.1.20", stop.get_token(), c.search);
        EXPECT_EQ(verdict.failure, c.expected.failure);
        EXPECT_EQ(verdict.linkLost, c.expected.linkLost);
        EXPECT_EQ(probes.CallsStartingWith("GetLinkState 192.168.1.20").size(), c.linkReads);
    }
}

// Has no check of its own: if the sleep ignored the stop, the test would hang instead of failing.
TEST(SearchSteps, StoppableSleepEndsAtTheStop) {
    std::stop_source stop;
    stop.request_stop();
    // Would take an hour without the stop.
    StoppableSleep(stop.get_token())(std::chrono::hours(1));
}

TEST(CommandState, CloseDuringACommandWaitsForItsEnd) {
    CommandState state;
    EXPECT_TRUE(state.RequestClose()) << "at rest: close at once";
    ASSERT_TRUE(state.Begin());
    // The refused second Begin must leave the running command as it is, so no stop is requested
    // afterwards.
    EXPECT_FALSE(state.Begin()) << "one command at a time";
    EXPECT_FALSE(state.StopRequested());
    // While a command runs the close is refused for now, but it is remembered and also asks the
    // command to stop; End then returns true to say that the window may close.
    EXPECT_FALSE(state.RequestClose());
    EXPECT_TRUE(state.StopRequested());
    EXPECT_TRUE(state.End()) << "close now";
    // The next command starts with a fresh stop and no close pending.
    ASSERT_TRUE(state.Begin());
    EXPECT_FALSE(state.StopRequested());
    // False, because the close asked for during the first command was used up by its End and does
    // not carry over.
    EXPECT_FALSE(state.End());
}

}  // namespace
}  // namespace qamo::test
