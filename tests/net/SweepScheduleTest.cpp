// The sweep's pacing and bookkeeping on a clock of the test's own: the gap
// between requests, the bound in flight, each request's own time-out, the
// neighbour-table budget, and answers found by their sequence number.
#include "net/SweepSchedule.h"

#include <gtest/gtest.h>

namespace qamo {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using Indexes = std::vector<std::size_t>;

// The tests pass every time in as t0 plus an offset, so no test sleeps and a deadline can be
// checked to the millisecond.
const SweepTime t0 = SweepTime{} + std::chrono::hours(1);

// The gap defaults to zero so that a test of one limit isn't held up by the pacing. The two holds
// are fixed because the budget test computes its times from them: 3000 ms after sending to a
// silent address, 50000 ms after a host's answer.
SweepPace Pace(std::size_t inFlight, std::size_t budget, microseconds gap = microseconds(0)) {
    SweepPace pace;
    pace.gap = gap;
    pace.maxInFlight = inFlight;
    pace.neighbourBudget = budget;
    pace.silentHold = milliseconds(3000);
    pace.answeredHold = milliseconds(50000);
    return pace;
}

TEST(SweepSchedule, SendsInOrderWithTheGapBetweenRequests) {
    NeighbourLoad load;
    SweepSchedule schedule(3, milliseconds(500), Pace(256, 1000, microseconds(250)), load, 7);
    ASSERT_EQ(schedule.SendDue(t0), std::optional<std::size_t>(0));
    schedule.Sent(0, t0);
    // SendDue only names the next index; Sent records it and starts the gap. At 249 µs the gap is
    // still open, and at exactly 250 µs index 1 is due. NextWake gives the end of the gap, as that
    // comes before the first request's time-out at 500 ms.
    EXPECT_EQ(schedule.SendDue(t0 + microseconds(249)), std::nullopt);
    EXPECT_EQ(schedule.NextWake(t0), t0 + microseconds(250));
    ASSERT_EQ(schedule.SendDue(t0 + microseconds(250)), std::optional<std::size_t>(1));
}

TEST(SweepSchedule, EachRequestTimesOutOnItsOwnDeadlineUnlessAnswered) {
    NeighbourLoad load;
    SweepSchedule schedule(3, milliseconds(500), Pace(256, 1000), load, 0);
    schedule.Sent(0, t0);
    schedule.Sent(1, t0 + milliseconds(100));
    schedule.Sent(2, t0 + milliseconds(200));
    // The answer to 1 comes 1 ms before its time-out: it counts.
    ASSERT_EQ(schedule.WaitingFor(1), std::optional<std::size_t>(1));
    schedule.Answered(1, t0 + milliseconds(599), true);
    EXPECT_EQ(schedule.TakeExpired(t0 + milliseconds(499)), Indexes{});
    // A deadline is inclusive: sent at 0 ms with a 500 ms time-out, index 0 expires at 500, not at
    // 499. The next wake is then 700 and not 600, because index 1 has been answered and its
    // deadline no longer counts.
    EXPECT_EQ(schedule.TakeExpired(t0 + milliseconds(500)), Indexes{0});
    EXPECT_EQ(schedule.NextWake(t0 + milliseconds(500)), t0 + milliseconds(700));
    EXPECT_EQ(schedule.TakeExpired(t0 + milliseconds(700)), Indexes{2});
    EXPECT_TRUE(schedule.Finished());
    // A late answer finds nobody waiting.
    EXPECT_EQ(schedule.WaitingFor(2), std::nullopt);
}

TEST(SweepSchedule, BoundsTheRequestsInFlight) {
    NeighbourLoad load;
    SweepSchedule schedule(4, milliseconds(500), Pace(2, 1000), load, 0);
    schedule.Sent(0, t0);
    schedule.Sent(1, t0);
    EXPECT_EQ(schedule.SendDue(t0 + milliseconds(1)), std::nullopt);
    // An answer frees a place in flight just as a time-out does. Index 2 goes out at 2 ms and
    // would expire at 502, so at 500 only index 1 is taken, which makes room for index 3.
    schedule.Answered(0, t0 + milliseconds(2), false);
    EXPECT_EQ(schedule.SendDue(t0 + milliseconds(2)), std::optional<std::size_t>(2));
    schedule.Sent(2, t0 + milliseconds(2));
    EXPECT_EQ(schedule.TakeExpired(t0 + milliseconds(500)), Indexes{1});
    EXPECT_EQ(schedule.SendDue(t0 + milliseconds(500)), std::optional<std::size_t>(3));
}

TEST(SweepSchedule, SequenceNumbersWrapAndMapBackToTheirAddress) {
    NeighbourLoad load;
    // Sequence numbers have 16 bits, so starting at 65535 makes index 1 wrap to 0. Number 1 would
    // belong to index 2, as 1 - 65535 is 2 modulo 65536, but it must not match before that index
    // is sent.
    SweepSchedule schedule(3, milliseconds(500), Pace(256, 1000), load, 65535);
    EXPECT_EQ(schedule.SequenceOf(0), 65535);
    EXPECT_EQ(schedule.SequenceOf(1), 0);
    schedule.Sent(0, t0);
    schedule.Sent(1, t0);
    EXPECT_EQ(schedule.WaitingFor(0), std::optional<std::size_t>(1));
    EXPECT_EQ(schedule.WaitingFor(65535), std::optional<std::size_t>(0));
    EXPECT_EQ(schedule.WaitingFor(1), std::nullopt) << "index 2 not sent yet";
}

TEST(SweepSchedule, KeepsTheNeighbourEntriesUnderTheBudget) {
    NeighbourLoad load;
    SweepSchedule schedule(5, milliseconds(500), Pace(256, 3), load, 0);
    schedule.Sent(0, t0);
    schedule.Sent(1, t0 + milliseconds(10));
    schedule.Sent(2, t0 + milliseconds(20));
    schedule.Answered(0, t0 + milliseconds(1), true);  // a host: its entry stays long
    // Settles indexes 1 and 2, due at 510 and 520 ms, so that only the budget of 3 can hold back
    // the next request.
    schedule.TakeExpired(t0 + milliseconds(600));
    // Every request is settled, yet the silent addresses' entries are still
    // being resolved by the kernel.
    EXPECT_EQ(schedule.SendDue(t0 + milliseconds(2999)), std::nullopt);
    // Index 1 went out at 10 ms, so its entry is held until 3010 and still counts at that very
    // moment; hence the extra nanosecond.
    EXPECT_EQ(schedule.NextWake(t0 + milliseconds(2999)),
              t0 + milliseconds(3010) + std::chrono::nanoseconds(1));
    ASSERT_EQ(schedule.SendDue(t0 + milliseconds(3011)), std::optional<std::size_t>(3));
    schedule.Sent(3, t0 + milliseconds(3011));
    // Entries 0, 2 and 3 fill the budget again. Index 2's hold ends at 3020, so index 4 is due at
    // 3021.
    EXPECT_EQ(schedule.SendDue(t0 + milliseconds(3015)), std::nullopt);
    EXPECT_EQ(schedule.SendDue(t0 + milliseconds(3021)), std::optional<std::size_t>(4));

    // The next sweep finds the answering host's entry still held.
    SweepSchedule next(1, milliseconds(500), Pace(256, 1), load, 0);
    // Both schedules share the load. Index 0 answered at 1 ms, so its entry lasts until 50001 and
    // alone fills this budget of 1.
    EXPECT_EQ(next.SendDue(t0 + milliseconds(40000)), std::nullopt);
    EXPECT_EQ(next.SendDue(t0 + milliseconds(50002)), std::optional<std::size_t>(0));
}

TEST(SweepSchedule, AnAddressThatCannotBeSentIsSettledAtOnce) {
    NeighbourLoad load;
    SweepSchedule schedule(2, milliseconds(500), Pace(256, 1000), load, 0);
    schedule.NotSent(0);
    EXPECT_EQ(schedule.SendDue(t0), std::optional<std::size_t>(1));
    // Postponing delays index 1 without settling it: the same index is offered again once the
    // given time is reached.
    schedule.Postpone(t0 + milliseconds(1));
    EXPECT_EQ(schedule.SendDue(t0), std::nullopt);
    EXPECT_EQ(schedule.SendDue(t0 + milliseconds(1)), std::optional<std::size_t>(1));
    schedule.Sent(1, t0 + milliseconds(1));
    schedule.TakeExpired(t0 + milliseconds(501));
    EXPECT_TRUE(schedule.Finished());
}

}  // namespace
}  // namespace qamo
