// A search in which no echo request could be sent (no route) says so instead
// of calling every address free, in both modes of both searches; one request
// that left is enough for a normal result.
#include "scan/EchoTally.h"
#include "scan/FreeSearch.h"
#include "scan/RangeScan.h"
#include "scan/SearchRun.h"
#include "support/FakeProbes.h"
#include "support/RecordingScanObserver.h"

#include <gtest/gtest.h>

namespace qamo {
namespace {

struct SearchCase {
    const char* name;
    bool free;
    bool parallel;
    bool sweepAvailable;
};

const SearchCase kSearches[] = {
    {"scan", false, false, true},
    {"scan --parallel", false, true, true},
    {"scan --parallel without engine", false, true, false},
    {"free", true, false, true},
    {"free --parallel", true, true, true},
};

// Runs the search; true when it reported that nothing was sent.
bool NothingSent(const SearchCase& search, FakeProbes& probes, RecordingScanObserver& observer) {
    ToolState state;
    state.m_settings.InitServerSettings();
    probes.sweepAvailable = search.sweepAvailable;
    const ScanOptions options{false, false, search.parallel};
    const SearchRun run{probes, observer};
    if (search.free) return RunFreeSearch(state, "10.0.0.250", "3", options, run).nothingSent;
    return ScanRange(state, "10.0.0.1", "10.0.0.6", options, run).nothingSent;
}

TEST(EchoTallyTest, ASearchWithoutOneRequestSentSaysSo) {
    for (const SearchCase& search : kSearches) {
        FakeProbes probes;
        probes.everyPing = kEchoNotSent;
        RecordingScanObserver observer;
        EXPECT_TRUE(NothingSent(search, probes, observer)) << search.name;
        EXPECT_EQ(observer.LastStatus(), NoEchoSentText()) << search.name;
    }
}

TEST(EchoTallyTest, OneRequestThatLeftGivesANormalResult) {
    for (const SearchCase& search : kSearches) {
        FakeProbes probes;
        // .1 and .251 are the only addresses the network can be reached for.
        probes.everyPing = std::nullopt;
        for (int last = 1; last <= 254; ++last)
            probes.Host("10.0.0." + std::to_string(last)).ping = kEchoNotSent;
        probes.Host("10.0.0.1").ping = 0;
        probes.Host("10.0.0.251").ping = 0;
        RecordingScanObserver observer;
        EXPECT_FALSE(NothingSent(search, probes, observer)) << search.name;
        EXPECT_NE(observer.LastStatus(), NoEchoSentText()) << search.name;
    }
}

}  // namespace
}  // namespace qamo
