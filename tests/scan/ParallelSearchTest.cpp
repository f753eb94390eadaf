// The parallel searches against the one-at-a-time searches on the same
// scripted networks: the same table, one echo request per address, the same
// follow-up steps per host in the same order, the same texts of the guarded
// steps; and what only the parallel form has (progress and summary texts,
// batches, stopping).
#include "scan/FreeSearch.h"
#include "scan/ParallelSearch.h"
#include "scan/RangeScan.h"
#include "scan/StatusTexts.h"
#include "support/FakeProbes.h"
#include "support/RecordingScanObserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace qamo {
namespace {

using Texts = std::vector<std::string>;
using Script = std::function<void(FakeProbes&)>;

// A clock that moves 10 ms each time it is read.
SearchClock SteppingClock() {
    auto now = std::make_shared<SweepTime>();
    return [now] { return *now += std::chrono::milliseconds(10); };
}

// The probe calls for each address, in the order they were made; without
// the confirmations of silence when checks is false.
std::map<std::string, Texts> CallsByAddress(const FakeProbes& probes, bool checks = true) {
    std::map<std::string, Texts> calls;
    for (const std::string& call : probes.Calls()) {
        if (!checks && call.rfind("ConfirmSilence ", 0) == 0) continue;
        const std::size_t blank = call.find(' ');
        if (blank == std::string::npos) continue;
        std::string address = call.substr(blank + 1);
        address = address.substr(0, address.find(' '));
        calls[address].push_back(call);
    }
    return calls;
}

Texts GuardedStepTexts(const RecordingScanObserver& observer) {
    Texts texts;
    for (const std::string& text : observer.statusTexts)
        if (text.find(" Error IP: ") != std::string::npos) texts.push_back(text);
    std::sort(texts.begin(), texts.end());
    return texts;
}

// One search in one mode on its own copy of the scripted network.
struct ModeRun {
    ToolState state;
    FakeProbes probes;
    RecordingScanObserver observer;
    std::exception_ptr failure;

    explicit ModeRun(const Script& script) {
        state.m_settings.InitServerSettings();
        script(probes);
    }
};

// A small LAN with every kind of host the range scan tells apart.
void MixedLan(FakeProbes& probes) {
    probes.Answering("10.0.0.1", "02:10:00:00:00:01", "router");
    probes.Answering("10.0.0.2", "02:3A:7D:00:00:02", "geraet").openPorts = {"60117"};
    probes.Answering("10.0.0.3", "02:3a:7d:00:00:03");  // device, service closed
    probes.Answering("10.0.0.5", std::nullopt, "ohne-mac").openPorts = {"60117"};
    probes.Host("10.0.0.6").ping = -1;
    probes.Host("10.0.0.7").throwOnPing = true;
    probes.Host("10.0.0.4").throwOtherOnPing = true;  // reported like any echo error
    probes.Answering("10.0.0.8", "02:10:00:00:00:08").throwOnMac = true;
    probes.Answering("10.0.0.9", "02:10:00:00:00:09", "dienst").openPorts = {"60117"};
    probes.Answering("10.0.1.1", "02:10:00:00:01:01", "anderes-netz");
    // A firewalled PC whose address a second device claims too, and an
    // address whose request never left this PC.
    probes.Host("10.0.0.12").answersArp = true;
    probes.Host("10.0.0.12").mac = "02:10:00:00:00:12";
    probes.Host("10.0.0.12").conflictMac = "02:66:00:00:00:12";
    probes.Host("10.0.0.11").ping = kEchoNotSent;
}

TEST(ParallelRangeScan, GivesTheRecordsCallsAndErrorTextsOfTheOneAtATimeScan) {
    for (const bool names : {false, true}) {
        for (const bool service : {false, true}) {
            for (const bool engine : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << "names " << names << " service " << service << " engine " << engine);
                ModeRun one(MixedLan), parallel(MixedLan);
                parallel.probes.sweepAvailable = engine;
                // Without an engine that hears ARP the parallel scan learns
                // it from the table; a second MAC only an engine hears.
                if (!engine) {
                    parallel.probes.arpFromNeighbourTable = true;
                    one.probes.Host("10.0.0.12").conflictMac.clear();
                }
                ScanRange(one.state, "10.0.0.1", "10.0.1.2", {names, service, false},
                          {one.probes, one.observer});
                const RangeScanOutcome outcome =
                    ScanRange(parallel.state, "10.0.0.1", "10.0.1.2", {names, service, true},
                              {parallel.probes, parallel.observer, {}, SteppingClock()});

                EXPECT_FALSE(outcome.cancelled);
                EXPECT_EQ(parallel.state.m_hosts, one.state.m_hosts);
                // Both name the ARP-only host, the conflict and the unknown alike.
                const HostRecord& firewalled = one.state.m_hosts[11];
                EXPECT_TRUE(firewalled.arpOnly && firewalled.state == 0);
                if (engine) {
                    EXPECT_EQ(firewalled.conflictMac, "02:66:00:00:00:12");
                }
                EXPECT_TRUE(one.state.m_hosts[10].unknown);
                EXPECT_EQ(std::count_if(one.state.m_hosts.begin(), one.state.m_hosts.end(),
                                        [](const HostRecord& host) { return host.unknown || host.arpOnly; }),
                          2);
                EXPECT_EQ(parallel.state.m_workModeText, one.state.m_workModeText);
                // Per address the same calls in the same order: one echo
                // request each, then MAC, name, service as the flags decide.
                // The one-at-a-time scan asks its silent addresses once more
                // at the end (for ARP), which the sweep did on its way.
                EXPECT_EQ(CallsByAddress(parallel.probes), CallsByAddress(one.probes, false));
                EXPECT_EQ(GuardedStepTexts(parallel.observer), GuardedStepTexts(one.observer));
                EXPECT_EQ(
                    GuardedStepTexts(parallel.observer),
                    (Texts{"MAC Error IP: 10.0.0.8", "Ping Error IP: 10.0.0.4", "Ping Error IP: 10.0.0.7"}));
            }
        }
    }
}

TEST(ParallelRangeScan, SendsTheWholeRangeInOneSweepInTableOrder) {
    ModeRun run(MixedLan);
    ScanRange(run.state, "10.0.0.250", "10.0.1.3", {false, false, true}, {run.probes, run.observer});
    const auto sweeps = run.probes.sweep.Sweeps();
    ASSERT_EQ(sweeps.size(), 1u);
    EXPECT_EQ(sweeps[0], (Texts{"10.0.0.250", "10.0.0.251", "10.0.0.252", "10.0.0.253", "10.0.0.254",
                                "10.0.1.1", "10.0.1.2", "10.0.1.3"}));
}

TEST(ParallelRangeScan, ShowsProgressAndEndsWithTheSummary) {
    ModeRun run([](FakeProbes& probes) {
        for (int i = 1; i <= 254; i += 9)
            probes.Answering("192.168.1." + std::to_string(i), "02:10:00:00:00:01");
    });
    ScanRange(run.state, "192.168.1.1", "192.168.1.254", {false, false, true},
              {run.probes, run.observer, {}, SteppingClock()});
    ASSERT_GE(run.observer.statusTexts.size(), 2u);
    EXPECT_EQ(run.observer.statusTexts.front(), "Teste 254 Adressen: 0 fertig, 0 erreichbar");
    const Texts& texts = run.observer.statusTexts;
    EXPECT_EQ(texts[texts.size() - 2], "Teste 254 Adressen: 254 fertig, 29 erreichbar");
    EXPECT_EQ(texts.back().substr(0, 16), "254 Adressen in ");
    EXPECT_EQ(texts.back().substr(texts.back().find(" s: ")), " s: 29 erreichbar");
}

TEST(ParallelRangeScan, AnUnguardedFailureLeavesNoUnprobedRecordThatWouldLookFree) {
    const Script lan = [](FakeProbes& probes) {
        probes.Answering("10.0.0.1", "00:00:00:00:00:01", "eins");
        probes.Answering("10.0.0.2", "00:00:00:00:00:02", "zwei");
        probes.Answering("10.0.0.4", "00:00:00:00:00:04", "vier");
        probes.onCall = [](const std::string& call) {
            if (call == "ResolveHostName 10.0.0.2") throw std::runtime_error("resolver gone");
        };
    };
    ModeRun run(lan);
    EXPECT_THROW(ScanRange(run.state, "10.0.0.1", "10.0.0.5", {true, true, true}, {run.probes, run.observer}),
                 std::runtime_error);
    // The records before the failed one may stay when they are complete.
    for (const HostRecord& host : run.state.m_hosts) EXPECT_NE(host.ip, "10.0.0.2");
    ASSERT_LE(run.state.m_hosts.size(), 1u);
    if (!run.state.m_hosts.empty()) {
        EXPECT_EQ(run.state.m_hosts[0].state, HOST_REACHABLE | HOST_MAC_KNOWN | HOST_NAME_KNOWN);
    }
}

TEST(ParallelRangeScan, ReportsTheFirstFailureInTableOrderAsTheOneAtATimeScan) {
    // The sweep reports the answers last sent first, so .4's step tends to
    // fail first in time; with one worker it always does.
    const Script lan = [](FakeProbes& probes) {
        for (int k = 1; k <= 5; ++k) probes.Answering("10.0.0." + std::to_string(k), "02:10:00:00:00:01");
        probes.onCall = [](const std::string& call) {
            if (call == "ResolveHostName 10.0.0.2") throw std::runtime_error("zwei");
            if (call == "ResolveHostName 10.0.0.4") throw std::runtime_error("vier");
        };
    };
    ModeRun one(lan);
    EXPECT_THROW(
        try {
            ScanRange(one.state, "10.0.0.1", "10.0.0.5", {true, false, false}, {one.probes, one.observer});
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "zwei");
            throw;
        },
        std::runtime_error);
    for (const std::size_t workers : {std::size_t{1}, kFollowUpWorkers}) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        ModeRun parallel(lan);
        SearchRun run{parallel.probes, parallel.observer};
        run.followUpWorkers = workers;
        try {
            ScanRange(parallel.state, "10.0.0.1", "10.0.0.5", {true, false, true}, run);
            ADD_FAILURE() << "no failure reported";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "zwei");
        }
        EXPECT_EQ(parallel.state.m_hosts, one.state.m_hosts);
    }
}

TEST(ParallelRangeScan, ReportsHowManyAddressesAreFinished) {
    ModeRun run(MixedLan);
    ScanRange(run.state, "10.0.0.1", "10.0.0.20", {true, true, true}, {run.probes, run.observer});
    ASSERT_EQ(run.observer.progress.size(), 20u);
    for (std::size_t i = 0; i < 20; ++i)
        EXPECT_EQ(run.observer.progress[i], std::make_pair(i + 1, std::size_t{20}));
}

TEST(ParallelRangeScan, StopEndsTheSweepAndNothingMoreIsSent) {
    ModeRun run([](FakeProbes& probes) { probes.Answering("10.0.0.1", "00:00:00:00:00:01"); });
    std::stop_source stop;
    run.probes.onCall = [&](const std::string& call) {
        if (call == "Ping 10.0.0.3 500") stop.request_stop();
    };
    const RangeScanOutcome outcome = ScanRange(run.state, "10.0.0.1", "10.0.0.9", {false, false, true},
                                               {run.probes, run.observer, stop.get_token()});
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(run.probes.Calls(), (Texts{"Ping 10.0.0.1 500", "Ping 10.0.0.2 500", "Ping 10.0.0.3 500"}));
    for (const std::string& text : run.observer.statusTexts)
        EXPECT_EQ(text.find(" in "), std::string::npos) << "no summary after a stop: " << text;
}

// Scripted networks for the free search, named by what they test.
struct FreeCase {
    const char* what;
    const char* base;
    const char* count;
    Script lan;
};

void AnswerRange(FakeProbes& probes, int first, int last) {
    for (int k = first; k <= last; ++k)
        probes.Answering("192.168.1." + std::to_string(k), "02:10:00:00:00:01");
}

TEST(ParallelFreeSearch, FindsTheAddressesOfTheOneAtATimeSearch) {
    const FreeCase cases[] = {
        {"every address free", "192.168.1.77", "2", [](FakeProbes&) {}},
        {"hosts right after the PC", "192.168.1.20", "5", [](FakeProbes& p) { AnswerRange(p, 21, 60); }},
        {"hosts around the PC", "192.168.1.20", "30",
         [](FakeProbes& p) {
             AnswerRange(p, 10, 19);
             AnswerRange(p, 21, 40);
             p.Host("192.168.1.45").ping = -1;
         }},
        {"end of the /24, then down", "192.168.1.250", "6",
         [](FakeProbes& p) {
             AnswerRange(p, 252, 254);
             AnswerRange(p, 245, 248);
         }},
        {"from .254", "192.168.1.254", "3", [](FakeProbes& p) { AnswerRange(p, 250, 253); }},
        {"from .1", "192.168.1.1", "4", [](FakeProbes& p) { AnswerRange(p, 2, 50); }},
        {"typed .0", "192.168.1.0", "2", [](FakeProbes& p) { AnswerRange(p, 1, 3); }},
        {"more wanted than free", "192.168.1.100", "254",
         [](FakeProbes& p) {
             AnswerRange(p, 1, 99);
             AnswerRange(p, 101, 200);
         }},
        {"count 0", "192.168.1.20", "0", [](FakeProbes&) {}},
        {"names and service of taken hosts", "192.168.1.20", "3",
         [](FakeProbes& p) {
             p.Answering("192.168.1.21", "02:3A:7D:00:00:21", "geraet").openPorts = {"60117"};
             p.Answering("192.168.1.23", std::nullopt, "ohne-mac");
         }},
        {"the echo raises an error on the way", "192.168.1.20", "5",
         [](FakeProbes& p) {
             AnswerRange(p, 21, 22);
             p.Host("192.168.1.24").throwOnPing = true;
         }},
        {"the MAC step raises an error on the way", "192.168.1.20", "5",
         [](FakeProbes& p) {
             AnswerRange(p, 21, 23);
             p.Host("192.168.1.23").throwOnMac = true;
         }},
        {"an error after the count is complete", "192.168.1.20", "2",
         [](FakeProbes& p) { p.Host("192.168.1.25").throwOnPing = true; }},
        {"an error on the very next candidate after the count is complete", "192.168.1.20", "1",
         [](FakeProbes& p) { p.Host("192.168.1.22").throwOnPing = true; }},
        {"an error before the count is complete, answering hosts after it", "192.168.1.20", "3",
         [](FakeProbes& p) {
             p.Host("192.168.1.22").throwOnPing = true;
             AnswerRange(p, 23, 30);
         }},
    };
    for (const FreeCase& c : cases) {
        for (const bool names : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << ", names " << names);
            ModeRun one(c.lan), parallel(c.lan);
            const ScanOptions options{names, true, false};
            FreeSearchOutcome oneOutcome, parallelOutcome;
            try {
                oneOutcome = RunFreeSearch(one.state, c.base, c.count, options, {one.probes, one.observer});
            } catch (...) {
                one.failure = std::current_exception();
            }
            try {
                parallelOutcome = RunFreeSearch(parallel.state, c.base, c.count, {names, true, true},
                                                {parallel.probes, parallel.observer});
            } catch (...) {
                parallel.failure = std::current_exception();
            }
            EXPECT_EQ(parallel.failure != nullptr, one.failure != nullptr);
            EXPECT_EQ(parallel.state.m_hosts, one.state.m_hosts);
            EXPECT_EQ(parallelOutcome.found, oneOutcome.found);
            EXPECT_EQ(parallel.state.m_workModeText, one.state.m_workModeText);

            // Every candidate the one-at-a-time search probed got exactly one
            // echo request; the follow-up steps ran only for recorded hosts.
            auto oneCalls = CallsByAddress(one.probes);
            auto parallelCalls = CallsByAddress(parallel.probes);
            for (const auto& [address, calls] : parallelCalls) {
                EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                        [](const std::string& call) { return call.rfind("Ping ", 0) == 0; }),
                          1)
                    << address;
                if (oneCalls.count(address) != 0) {
                    EXPECT_EQ(calls, oneCalls[address]);
                } else {
                    // Probed ahead, beyond the end: only the echo request,
                    // and for a silent one the confirmation.
                    EXPECT_EQ(calls.front().rfind("Ping ", 0), 0u) << address;
                    EXPECT_LE(calls.size(), 2u) << address;
                    if (calls.size() == 2) {
                        EXPECT_EQ(calls[1].rfind("ConfirmSilence ", 0), 0u) << address;
                    }
                }
            }
            for (const auto& [address, calls] : oneCalls)
                EXPECT_EQ(parallelCalls.count(address), 1u) << address;
        }
    }
}

TEST(ParallelFreeSearch, ProbesAheadInBatchesOfTwiceTheMissingCountAtLeast32) {
    ModeRun run([](FakeProbes& p) { AnswerRange(p, 21, 80); });
    const FreeSearchOutcome outcome = RunFreeSearch(run.state, "192.168.1.20", "40", {false, false, true},
                                                    {run.probes, run.observer, {}, SteppingClock()});
    const auto sweeps = run.probes.sweep.Sweeps();
    ASSERT_EQ(sweeps.size(), 2u);
    EXPECT_EQ(sweeps[0].size(), 80u);  // 2 x 40: .21 to .100, 20 of them free
    EXPECT_EQ(sweeps[0].front(), "192.168.1.21");
    EXPECT_EQ(sweeps[1].size(), 40u);  // 2 x 20 still missing: .101 to .140
    EXPECT_EQ(outcome.found, 40);
    EXPECT_EQ(outcome.probed, 120u);
    // Recorded up to the 40th free address; .121 to .140 only probed.
    EXPECT_EQ(run.state.m_hosts.size(), 100u);
    EXPECT_EQ(run.state.m_hosts.back().ip, "192.168.1.120");
    EXPECT_EQ(run.observer.LastStatus().substr(0, 16), "120 Adressen in ");
    EXPECT_EQ(run.observer.LastStatus().substr(run.observer.LastStatus().find(" s: ")),
              " s: 40 frei, 60 erreichbar");
    // Progress counts over the batches, out of the 253 candidates of the walk.
    ASSERT_FALSE(run.observer.progress.empty());
    EXPECT_EQ(run.observer.progress.back(), std::make_pair(std::size_t{120}, std::size_t{253}));
}

// With one follow-up worker the steps run in walk order, so what a failure
// or a stop leaves undone is fixed.
SearchRun OneWorker(ModeRun& mode, std::stop_token stop = {}) {
    SearchRun run{mode.probes, mode.observer, std::move(stop)};
    run.followUpWorkers = 1;
    return run;
}

Texts CallsAfter(const FakeProbes& probes, int first, int last) {
    Texts calls;
    auto byAddress = CallsByAddress(probes);
    for (int k = first; k <= last; ++k)
        for (const std::string& call : byAddress["192.168.1." + std::to_string(k)])
            if (call.rfind("Ping ", 0) != 0) calls.push_back(call);
    return calls;
}

TEST(ParallelFreeSearch, AFailingStepEndsTheStepsOfTheCandidatesAfterIt) {
    ModeRun run([](FakeProbes& p) {
        AnswerRange(p, 21, 26);
        p.Host("192.168.1.23").throwOnMac = true;
    });
    EXPECT_THROW(RunFreeSearch(run.state, "192.168.1.20", "5", {true, true, true}, OneWorker(run)),
                 std::runtime_error);
    EXPECT_EQ(CallsAfter(run.probes, 24, 26), Texts{});
    EXPECT_EQ(run.state.m_hosts.size(), 2u);  // .21 and .22, as the one-at-a-time search leaves them
}

TEST(ParallelFreeSearch, StopEndsTheFollowUpSteps) {
    ModeRun run([](FakeProbes& p) { AnswerRange(p, 21, 25); });
    std::stop_source stop;
    run.probes.onCall = [&](const std::string& call) {
        if (call == "LookupMacAddress 192.168.1.21") stop.request_stop();
    };
    const FreeSearchOutcome outcome =
        RunFreeSearch(run.state, "192.168.1.20", "3", {true, true, true}, OneWorker(run, stop.get_token()));
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(CallsAfter(run.probes, 22, 25), Texts{});
}

TEST(ParallelFreeSearch, StopEndsTheSearchBetweenSends) {
    ModeRun run([](FakeProbes&) {});
    std::stop_source stop;
    run.probes.onCall = [&](const std::string& call) {
        if (call == "Ping 192.168.1.22 500") stop.request_stop();
    };
    const FreeSearchOutcome outcome = RunFreeSearch(run.state, "192.168.1.20", "5", {false, false, true},
                                                    {run.probes, run.observer, stop.get_token()});
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(run.probes.CallsStartingWith("Ping ").size(), 2u);
}

struct TextCase {
    std::string text;
    std::string expected;
};

TEST(SweepTexts, CountsDecimalCommaAndSingular) {
    using std::chrono::milliseconds;
    const TextCase cases[] = {
        {SweepProgressText(254, 120, 14), "Teste 254 Adressen: 120 fertig, 14 erreichbar"},
        {SweepProgressText(1, 0, 0), "Teste 1 Adresse: 0 fertig, 0 erreichbar"},
        {SweepSummaryText(254, milliseconds(612), 29), "254 Adressen in 0,6 s: 29 erreichbar"},
        {SweepSummaryText(1, milliseconds(501), 0), "1 Adresse in 0,5 s: 0 erreichbar"},
        {SweepSummaryText(4096, milliseconds(12345), 250), "4096 Adressen in 12,3 s: 250 erreichbar"},
        {FreeSweepSummaryText(26, milliseconds(560), 5, 1), "26 Adressen in 0,6 s: 5 frei, 1 erreichbar"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(c.text, c.expected);
}

// A stop holds between a host's steps: after it no MAC, name or service step
// begins, in either search and either mode (one worker, so that no step is
// under way beside the one that sees the stop).
TEST(StopBetweenSteps, NoStepBeginsAfterTheStop) {
    for (const bool parallel : {false, true}) {
        for (const bool freeSearch : {false, true}) {
            SCOPED_TRACE(testing::Message() << "parallel " << parallel << " free " << freeSearch);
            ToolState state;
            state.m_settings.InitServerSettings();
            FakeProbes probes;
            for (int k = 2; k <= 9; ++k)
                probes.Answering("10.0.0." + std::to_string(k), "02:10:00:00:00:0" + std::to_string(k), "pc")
                    .openPorts = {"60117"};
            std::stop_source stop;
            std::size_t stopAt = 0;
            probes.onCall = [&](const std::string& call) {
                if (call == "LookupMacAddress 10.0.0.4" && !stop.stop_requested()) {
                    stopAt = probes.Calls().size();
                    stop.request_stop();
                }
            };
            RecordingScanObserver observer;
            const SearchRun run{probes, observer, stop.get_token(), {}, 1};
            if (freeSearch)
                RunFreeSearch(state, "10.0.0.1", "3", {true, true, parallel}, run);
            else
                ScanRange(state, "10.0.0.1", "10.0.0.12", {true, true, parallel}, run);
            ASSERT_GT(stopAt, 0u);
            const Texts calls = probes.Calls();
            for (std::size_t i = stopAt; i < calls.size(); ++i)
                EXPECT_EQ(calls[i].rfind("Ping ", 0), 0u) << "after the stop: " << calls[i];
            // The host whose steps were cut short is not kept.
            for (const HostRecord& host : state.m_hosts) EXPECT_NE(host.ip, "10.0.0.4");
        }
    }
}

}  // namespace
}  // namespace qamo
