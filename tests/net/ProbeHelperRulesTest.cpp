// The helper's own rules, alone: the limits it keeps on a client's requests
// (on a fake clock) and the user id it picks under sudo.
#include "probe/IsolatedUser.h"
#include "probe/ProbeRateLimit.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace qamo::probe {
namespace {

using namespace std::chrono_literals;
const RateClock::time_point kStart = RateClock::time_point{} + 1h;

TEST(ProbeRateLimit, SingleEchoRequestsNeverFasterThanPingAllowsAUser) {
    ProbeRateLimit limit;
    // A client that asks 1000 times at the same instant gets its requests
    // spread at ping's rate: the last leaves 999 gaps later.
    RateClock::time_point last{};
    for (int i = 0; i < 1000; ++i) {
        const RateClock::time_point at = limit.BookEcho(kStart);
        if (i > 0) {
            EXPECT_EQ(at - last, kSingleEchoGap) << i;
        }
        last = at;
    }
    EXPECT_EQ(last - kStart, 999 * kSingleEchoGap);
    EXPECT_LE(1s / kSingleEchoGap, 500);
    // A client that asks slower than the limit waits for nothing.
    const RateClock::time_point later = last + 1s;
    EXPECT_EQ(limit.BookEcho(later), later);
    EXPECT_EQ(limit.BookEcho(later + 3ms), later + 3ms);
}

TEST(ProbeRateLimit, ArpForTheSameTargetWaitsItsGapOthersGoAtOnce) {
    ProbeRateLimit limit;
    const std::uint32_t a[] = {1};
    const std::uint32_t b[] = {2};
    const std::uint32_t both[] = {1, 2, 3};
    struct Case {
        const char* what;
        std::span<const std::uint32_t> targets;
        RateClock::duration askedAfter;  // from kStart
        RateClock::duration goesAfter;
    };
    const Case cases[] = {
        {"first request for 1", a, 0ms, 0ms},
        {"another target at the same time", b, 0ms, 0ms},
        {"1 again at once waits the gap", a, 1ms, kSameTargetArpGap},
        {"1 again at once waits one more gap", a, 2ms, 2 * kSameTargetArpGap},
        {"a sweep naming 1 waits for 1's turn", both, 3ms, 3 * kSameTargetArpGap},
        {"2 was booked with the sweep", b, 4ms, 4 * kSameTargetArpGap},
        {"long after, nothing waits", a, 10s, 10s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(limit.BookArp(c.targets, kStart + c.askedAfter), kStart + c.goesAfter) << c.what;

    // A sweep's retries count until it ended.
    ProbeRateLimit sweep;
    EXPECT_EQ(sweep.BookArp(both, kStart), kStart);
    sweep.ArpSentUntil(both, kStart + 5s);
    EXPECT_EQ(sweep.BookArp(a, kStart + 5s), kStart + 5s + kSameTargetArpGap);
}

TEST(ProbeRateLimit, TheLedgerForgetsWhatNoLongerCounts) {
    ProbeRateLimit limit;
    std::vector<std::uint32_t> many(20000);
    for (std::uint32_t i = 0; i < many.size(); ++i) many[i] = i + 1;
    limit.BookArp(many, kStart);
    EXPECT_EQ(limit.TrackedTargets(), many.size());
    const std::uint32_t one[] = {500000};
    limit.BookArp(one, kStart + kSameTargetArpGap);
    EXPECT_EQ(limit.TrackedTargets(), 1u);
}

TEST(IsolatedUser, PicksTheFirstUnclaimedIdOfItsOwnSequence) {
    EXPECT_EQ(PickIsolatedId(1234, [](uid_t) { return false; }), kIsolatedIdFirst + 1234);
    std::set<uid_t> asked;
    const auto claimed = [&](uid_t id) {
        asked.insert(id);
        return asked.size() < 3;
    };
    const std::optional<uid_t> third = PickIsolatedId(1234, claimed);
    ASSERT_TRUE(third);
    EXPECT_EQ(asked.size(), 3u) << "every try is a new id";
    for (const uid_t id : asked) {
        EXPECT_GE(id, kIsolatedIdFirst);
        EXPECT_LT(id - kIsolatedIdFirst, kIsolatedIdSpan);
    }
    EXPECT_FALSE(PickIsolatedId(1234, [](uid_t) { return true; })) << "never a claimed id";
    // Two helpers alive at once (different pids) never share an id.
    EXPECT_NE(PickIsolatedId(100, [](uid_t) { return false; }),
              PickIsolatedId(101, [](uid_t) { return false; }));
}

TEST(IsolatedUser, SubordinateRangesClaimTheirIds) {
    const char* file = "alice:100000:65536\nbob:1879048192:10\nbroken line\ncarol:x:5\n";
    struct Case {
        uid_t id;
        bool claimed;
    } const cases[] = {{99999, false},      {100000, true},     {165535, true},     {165536, false},
                       {1879048191, false}, {1879048192, true}, {1879048201, true}, {1879048202, false}};
    for (const Case& c : cases) EXPECT_EQ(InSubordinateRange(file, c.id), c.claimed) << c.id;
    EXPECT_FALSE(InSubordinateRange("", 100000));
    EXPECT_TRUE(IdTakenHere(0)) << "root is an account";
}

}  // namespace
}  // namespace qamo::probe
