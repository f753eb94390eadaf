// The free-address search: walk order, counting, what is recorded, and the
// inputs it refuses.
#include "scan/FreeSearch.h"
#include "support/FakeProbes.h"
#include "support/RecordingScanObserver.h"

#include <gtest/gtest.h>

namespace qamo {
namespace {

using Texts = std::vector<std::string>;

// Runs the search against scripted probes and compares three traces of it: the probe calls, the
// rows left in the state's table and the texts sent to the observer. GoogleTest builds a new
// fixture for each test, so nothing carries over between tests. Within one test the members are
// shared by all searches, so a loop over several cases has to reset the call log or the table
// itself where its checks depend on it.
class FreeSearchTest : public ::testing::Test {
protected:
    FreeSearchTest() { state.m_settings.InitServerSettings(); }

    // The empty third member is a default stop token, which never reports a stop; a test that
    // cancels calls RunFreeSearch directly with its own token.
    FreeSearchOutcome Search(const std::string& base, const std::string& count, ScanOptions options = {}) {
        // A clock that stands still: the summary says "0,0 s".
        return RunFreeSearch(state, base, count, options,
                             {probes, observer, {}, [] { return std::chrono::steady_clock::time_point{}; }});
    }

    // The addresses pinged, in order.
    Texts Pinged() const {
        Texts ips;
        for (const std::string& call : probes.CallsStartingWith("Ping ")) {
            EXPECT_EQ(call.substr(call.rfind(' ')), " 500") << call;
            ips.push_back(call.substr(5, call.rfind(' ') - 5));
        }
        return ips;
    }

    Texts TableIps() const {
        Texts ips;
        for (const HostRecord& host : state.m_hosts) ips.push_back(host.ip);
        return ips;
    }

    ToolState state;
    FakeProbes probes;  // every address silent (free) unless scripted
    RecordingScanObserver observer;
};

struct WalkCase {
    const char* base;
    const char* count;
    Texts pinged;  // also the table, every address being free
};

// Base .253 with count 3 shows the turn: .254 is free, .255 is never asked, and the walk goes on
// below the base with .252 and .251. The base itself is skipped.
TEST_F(FreeSearchTest, WalksUpThenDownUntilEnoughAreFree) {
    const WalkCase cases[] = {
        {"192.168.1.77", "2", {"192.168.1.78", "192.168.1.79"}},
        {"192.168.1.253", "3", {"192.168.1.254", "192.168.1.252", "192.168.1.251"}},
        {"192.168.1.254", "2", {"192.168.1.253", "192.168.1.252"}},
        {"192.168.1.1", "1", {"192.168.1.2"}},
        {"192.168.1.0", "1", {"192.168.1.1"}},
    };
    for (const WalkCase& c : cases) {
        state.m_hosts.clear();
        // The call log grows over searches; without this, Pinged would also return the addresses
        // of the earlier rows.
        probes.ClearCalls();
        const FreeSearchOutcome outcome = Search(c.base, c.count);
        EXPECT_EQ(Pinged(), c.pinged) << c.base;
        EXPECT_EQ(TableIps(), c.pinged) << c.base;
        EXPECT_EQ(outcome.found, static_cast<int>(c.pinged.size())) << c.base;
        for (const HostRecord& host : state.m_hosts) EXPECT_EQ(host.state, 0) << host.ip;
    }
}

// For base .100 the upward walk has 154 candidates and the downward one 99, together 253. A count
// of 500 cannot be met, so the walk must end by running out of candidates.
TEST_F(FreeSearchTest, CountLargerThanFreeProbesEveryCandidateOnce) {
    // Base .1: nothing below; base .0 typed: 1..254 upward, no downward walk;
    // base .100: 101..254, then 99..1.
    const std::pair<const char*, std::size_t> cases[] = {
        {"192.168.1.1", 253}, {"192.168.1.0", 254}, {"192.168.1.100", 253}};
    for (const auto& [base, candidates] : cases) {
        probes.ClearCalls();
        // Every host answers, so none counts as free and no early end hides a missing or repeated
        // candidate.
        for (int k = 0; k <= 255; ++k) probes.Host("192.168.1." + std::to_string(k)).ping = 1;
        const FreeSearchOutcome outcome = Search(base, "500");
        const Texts pinged = Pinged();
        EXPECT_EQ(pinged.size(), candidates) << base;
        // The set drops duplicates, so equal sizes mean that no address was asked twice.
        EXPECT_EQ(std::set<std::string>(pinged.begin(), pinged.end()).size(), pinged.size());
        // The table is not cleared between the rows of this test, so the size fits only if each
        // search starts with an empty table.
        EXPECT_EQ(state.m_hosts.size(), candidates);
        EXPECT_EQ(outcome.found, 0);
        for (const std::string& ip : pinged) {
            EXPECT_NE(ip, base);
            EXPECT_NE(ip, "192.168.1.255");
            EXPECT_NE(ip, "192.168.1.0");
        }
    }
    // The downward walk of .100 runs in descending order after the upward one.
    EXPECT_EQ(TableIps()[153], "192.168.1.254");
    // These checks read the table left by the last row, base .100: indexes 0 to 153 are the upward
    // walk, and 154 is the first address below the base.
    EXPECT_EQ(TableIps()[154], "192.168.1.99");
    EXPECT_EQ(TableIps().back(), "192.168.1.1");
}

// The expected calls fix the order of steps per host: an answering one gets MAC, name and port
// after its echo, a silent one gets a confirmation before it may be called free.
TEST_F(FreeSearchTest, TakenHostsAreRecordedAndDoNotCount) {
    // .78 a device of the maker (no device flag here, name looked up),
    // .79 fails its echo (dropped), .80 and .81 free.
    probes.Answering("192.168.1.78", "02:3A:7D:00:00:78", "zelto-78").openPorts = {"60117"};
    // A failed echo is neither free nor taken: no further step and no row. It still counts as
    // tested, hence 4 addresses in the summary with 2 free and 1 reachable.
    probes.Host("192.168.1.79").ping = -1;
    const FreeSearchOutcome outcome = Search("192.168.1.77", "2", {true, true});

    EXPECT_EQ(probes.Calls(),
              (Texts{"Ping 192.168.1.78 500", "LookupMacAddress 192.168.1.78", "ResolveHostName 192.168.1.78",
                     "TestTcpPort 192.168.1.78 60117", "Ping 192.168.1.79 500", "Ping 192.168.1.80 500",
                     "ConfirmSilence 192.168.1.80", "Ping 192.168.1.81 500", "ConfirmSilence 192.168.1.81"}));
    const HostTable expected{
        {"192.168.1.78", "02:3A:7D:00:00:78", "zelto-78", 0x0F, false, false, "", NameSource::Dns},
        {"192.168.1.80", "", "", 0},
        {"192.168.1.81", "", "", 0},
    };
    EXPECT_EQ(state.m_hosts, expected);
    EXPECT_EQ(outcome.found, 2);
    EXPECT_EQ(observer.statusTexts,
              (Texts{"", "Teste IP: 192.168.1.78", "Teste IP: 192.168.1.79", "Teste IP: 192.168.1.80",
                     "Teste IP: 192.168.1.81", "4 Adressen in 0,0 s: 2 frei, 1 erreichbar"}));
    // The scratch record still holds the last host recorded, here the free .81.
    EXPECT_EQ(state.m_scratchHost, expected.back());
}

// With default options neither name nor port is asked. The MAC lookup runs anyway, and since it
// finds nothing, the state stays at the reachable flag alone.
TEST_F(FreeSearchTest, AnsweringHostWithoutOptionsGetsOnlyTheMacStep) {
    probes.Answering("192.168.1.78");  // no ARP answer
    Search("192.168.1.77", "1");
    EXPECT_EQ(probes.Calls(), (Texts{"Ping 192.168.1.78 500", "LookupMacAddress 192.168.1.78",
                                     "Ping 192.168.1.79 500", "ConfirmSilence 192.168.1.79"}));
    EXPECT_EQ(state.m_hosts[0].state, HOST_REACHABLE);
}

// The count is used as the number 3, but the text shows "03" with its leading zero.
TEST_F(FreeSearchTest, WorkModeTextKeepsTheCountAsTyped) {
    Search("192.168.1.77", "03");
    EXPECT_EQ(state.m_workModeText, "Freie IPs Anz.:03");
    EXPECT_EQ(TableIps().size(), 3u);
}

// A negative count is treated like zero. Such a search still succeeds in reading its base, sets
// the mode text and sends one empty status, without a summary.
TEST_F(FreeSearchTest, CountZeroOrWithoutDigitsEmptiesTheTableAndProbesNothing) {
    for (const char* count : {"0", "", "abc", "-4"}) {
        // An old row is put back for each count, so that each pass proves the emptying anew.
        state.m_hosts = {{"old", "", "", 0}};
        observer.statusTexts.clear();
        const FreeSearchOutcome outcome = Search("192.168.1.77", count);
        EXPECT_TRUE(state.m_hosts.empty()) << count;
        EXPECT_TRUE(outcome.baseInRange);
        EXPECT_EQ(observer.statusTexts, Texts{""});
        EXPECT_EQ(state.m_workModeText, std::string("Freie IPs Anz.:") + count);
    }
    EXPECT_TRUE(probes.Calls().empty());
}

// A base that cannot be split into four segments is refused before the table is emptied, though
// the mode text and the empty status are already set by then.
TEST_F(FreeSearchTest, BaseWithFewerThanFourSegmentsKeepsTheTable) {
    const HostTable previous{{"10.0.0.1", "AA:BB:CC:DD:EE:FF", "alt", 3}};
    state.m_hosts = previous;
    const FreeSearchOutcome outcome = Search("192.168.1", "5");
    EXPECT_FALSE(outcome.baseParsed);
    EXPECT_EQ(state.m_hosts, previous);
    EXPECT_TRUE(probes.Calls().empty());
    EXPECT_EQ(state.m_workModeText, "Freie IPs Anz.:5");
    EXPECT_EQ(observer.statusTexts, Texts{""});
}

// Here the base has its four segments, so it counts as parsed and the old rows are gone, unlike
// with a base that is too short. Only the range check then keeps the probes from being asked.
TEST_F(FreeSearchTest, BaseWithAnOctetOutsideTheByteRangeProbesNothing) {
    for (const char* base : {"192.168.300.5", "192.168.1.256", "-1.2.3.4", "192.168.1.999"}) {
        state.m_hosts = {{"old", "", "", 0}};
        const FreeSearchOutcome outcome = Search(base, "5");
        EXPECT_TRUE(outcome.baseParsed) << base;
        EXPECT_FALSE(outcome.baseInRange) << base;
        EXPECT_TRUE(state.m_hosts.empty()) << base;
    }
    EXPECT_TRUE(probes.Calls().empty());
}

TEST_F(FreeSearchTest, StopEndsTheWalkBetweenCandidates) {
    std::stop_source stop;
    // The hook requests the stop from within the first probe call, so .79 must not be pinged
    // although five addresses were wanted.
    probes.onCall = [&](const std::string&) { stop.request_stop(); };
    const FreeSearchOutcome outcome =
        RunFreeSearch(state, "192.168.1.77", "5", {}, {probes, observer, stop.get_token()});
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(Pinged(), Texts{"192.168.1.78"});
}

// A lossy link: some answering hosts lost their first answer (their echo
// reads 0, the confirmation hears them), some drop echo and answer only
// ARP, one cannot be asked again. In both modes, with and without an engine
// that hears ARP, the search offers none of them, records the taken ones as
// the one-at-a-time search does, and looks further.
TEST(ConfirmedFreeSearch, NeverOffersAnAnsweringHost) {
    // The first matching branch decides: .15 has a lost first answer, not a dropped echo, and .10
    // drops echo although it is even. Silent and free are only numbers not divisible by 2, 3, 5 or
    // 7, so the first six are .11, .13, .17, .19, .23 and .29.
    const auto lan = [](FakeProbes& p) {
        for (int k = 2; k <= 60; ++k) {
            const std::string ip = "192.168.1." + std::to_string(k);
            if (k % 3 == 0) {
                p.Host(ip).confirm = Silence::EchoAnswered;  // first answer lost
                // The last MAC part is 10 plus the host number, always two digits here; .3 gets
                // 13, which is checked below in the second row.
                p.Host(ip).mac = "02:10:00:00:00:" + std::to_string(10 + k % 90);
            } else if (k % 5 == 0) {
                p.Host(ip).answersArp = true;  // drops echo
            } else if (k % 7 == 0) {
                p.Host(ip).confirm = Silence::NotAsked;
            } else if (k % 2 == 0) {
                p.Answering(ip);
            }
        }
    };
    for (const bool parallel : {false, true}) {
        for (const bool arpFromTable : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "parallel " << parallel << " ARP from the table " << arpFromTable);
            ToolState state;
            state.m_settings.InitServerSettings();
            FakeProbes probes;
            lan(probes);
            probes.arpFromNeighbourTable = arpFromTable;
            RecordingScanObserver observer;
            // The sixth free address is .29, so no row beyond it may appear, in parallel mode
            // either, although .30 would be found taken.
            const FreeSearchOutcome outcome =
                RunFreeSearch(state, "192.168.1.1", "6", {false, false, parallel}, {probes, observer});
            EXPECT_EQ(outcome.found, 6);
            Texts free, arpOnly, taken;
            for (const HostRecord& host : state.m_hosts) {
                // A row that is neither reachable nor heard by ARP alone is one the search offers
                // as free.
                if (host.Has(HOST_REACHABLE))
                    taken.push_back(host.ip);
                else if (host.arpOnly)
                    arpOnly.push_back(host.ip);
                else
                    free.push_back(host.ip);
            }
            EXPECT_EQ(free, (Texts{"192.168.1.11", "192.168.1.13", "192.168.1.17", "192.168.1.19",
                                   "192.168.1.23", "192.168.1.29"}));
            EXPECT_EQ(arpOnly, (Texts{"192.168.1.5", "192.168.1.10", "192.168.1.20", "192.168.1.25"}));
            EXPECT_EQ(taken, (Texts{"192.168.1.2", "192.168.1.3", "192.168.1.4", "192.168.1.6", "192.168.1.8",
                                    "192.168.1.9", "192.168.1.12", "192.168.1.15", "192.168.1.16",
                                    "192.168.1.18", "192.168.1.21", "192.168.1.22", "192.168.1.24",
                                    "192.168.1.26", "192.168.1.27"}));
            // A host heard only by the confirmation gets its steps, with the
            // MAC its ARP reply named.
            EXPECT_EQ(state.m_hosts[1].mac, "02:10:00:00:00:13");
            EXPECT_TRUE(state.m_hosts[1].Has(HOST_MAC_KNOWN));
            // .7, .14 and .28 could not be asked again: neither free nor rows.
            for (const HostRecord& host : state.m_hosts) EXPECT_NE(host.ip, "192.168.1.7");
        }
    }
}

// .2 answers and may have its row, while .3 would be the first free address. The stop comes before
// its silence is settled, so it must be neither counted nor recorded.
TEST(ConfirmedFreeSearch, AStopDuringTheConfirmationRecordsNothingOfTheCandidate) {
    for (const bool parallel : {false, true}) {
        SCOPED_TRACE(parallel);
        ToolState state;
        state.m_settings.InitServerSettings();
        FakeProbes probes;
        probes.Answering("192.168.1.2", "02:10:00:00:00:02");
        std::stop_source stop;
        probes.onCall = [&](const std::string& call) {
            // Matching the whole call text places the stop exactly in the confirmation of .3, not
            // at its echo or at .2.
            if (call == "ConfirmSilence 192.168.1.3") stop.request_stop();
        };
        RecordingScanObserver observer;
        const FreeSearchOutcome outcome = RunFreeSearch(state, "192.168.1.1", "2", {false, false, parallel},
                                                        {probes, observer, stop.get_token()});
        EXPECT_TRUE(outcome.cancelled);
        EXPECT_EQ(outcome.found, 0);
        for (const HostRecord& host : state.m_hosts) EXPECT_TRUE(host.Has(HOST_REACHABLE)) << host.ip;
    }
}

}  // namespace
}  // namespace qamo
