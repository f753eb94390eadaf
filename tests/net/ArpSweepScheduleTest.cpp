// The ARP-first sweep's timing on a clock of the test's own, against a
// scripted link: which try of which address is answered, which frames are
// lost, answers that come late (after a retry went out), duplicates, ICMP
// errors, sends the kernel refuses.
#include "net/ArpSweepSchedule.h"
#include "net/Probes.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>

namespace qamo {
namespace {

using std::chrono::milliseconds;
using Plan = ArpSweepSchedule::Plan;
using Send = ArpSweepSchedule::Send;

const SweepTime t0 = SweepTime{} + std::chrono::hours(1);
constexpr milliseconds kTimeout{500};

SweepPace Pace(std::uint32_t arpPerSecond = 2000) {
    SweepPace pace;
    pace.arpPerSecond = arpPerSecond;
    pace.gap = std::chrono::microseconds(250);
    pace.maxInFlight = 256;
    return pace;
}

Plan Arp() { return {true, false, std::nullopt}; }
Plan Routed() { return {false, false, std::nullopt}; }

// A scripted link: what answers each frame, when. A host answers after rtt
// unless the script loses the frame (either way).
struct Link {
    struct Host {
        bool arp = false;   // answers ARP
        bool echo = false;  // answers echo
    };
    std::map<std::size_t, Host> hosts;
    milliseconds rtt{1};
    // Whether this try of this step of this address is lost (request or answer).
    std::function<bool(const Send&)> lost = [](const Send&) { return false; };
    // Extra answers: a duplicate of every ARP reply, an ICMP error before the reply.
    bool duplicateArp = false;
    std::set<std::size_t> errorFirst;
};

struct Trace {
    std::map<std::size_t, ArpSweepSchedule::Outcome> outcomes;
    std::map<std::size_t, SweepTime> ended;
    std::vector<std::pair<SweepTime, Send>> sent;
    int duplicatesAccepted = 0;
    SweepTime finished{};

    std::size_t Tries(std::size_t index, SweepStep step) const {
        std::size_t count = 0;
        for (const auto& [time, send] : sent) count += send.index == index && send.step == step ? 1 : 0;
        return count;
    }
};

// Drives the schedule to its end: sends what is due, delivers the link's
// answers at their time, collects outcomes. Never sleeps.
Trace Drive(ArpSweepSchedule& schedule, const Link& link, SweepTime start = t0) {
    Trace run;
    struct Answer {
        std::size_t index;
        SweepStep step;
        std::uint16_t sequence;
        bool reply;
    };
    std::multimap<SweepTime, Answer> pending;
    SweepTime now = start;
    for (int steps = 0; steps < 1000000 && !schedule.Finished(); ++steps) {
        while (auto send = schedule.NextSend(now)) {
            schedule.Sent(*send, now);
            run.sent.emplace_back(now, *send);
            const auto host = link.hosts.find(send->index);
            if (host == link.hosts.end() || link.lost(*send)) continue;
            const bool answers = send->step == SweepStep::Arp ? host->second.arp : host->second.echo;
            if (send->step == SweepStep::Echo && link.errorFirst.count(send->index) != 0)
                pending.emplace(now, Answer{send->index, send->step, send->sequence, false});
            if (!answers) continue;
            pending.emplace(now + link.rtt, Answer{send->index, send->step, send->sequence, true});
            if (link.duplicateArp && send->step == SweepStep::Arp)
                pending.emplace(now + link.rtt * 2, Answer{send->index, send->step, send->sequence, true});
        }
        while (!pending.empty() && pending.begin()->first <= now) {
            const Answer answer = pending.begin()->second;
            pending.erase(pending.begin());
            if (answer.step == SweepStep::Arp) {
                const bool awaited = schedule.AwaitsArp(answer.index);
                if (schedule.ArpAnswered(answer.index, now) && !awaited) ++run.duplicatesAccepted;
            } else if (const auto index = schedule.EchoWaitingFor(answer.sequence)) {
                schedule.EchoAnswered(*index, answer.sequence, now, answer.reply);
            }
        }
        for (const auto& outcome : schedule.TakeOutcomes(now)) {
            EXPECT_EQ(run.outcomes.count(outcome.index), 0U) << "reported twice: " << outcome.index;
            run.outcomes[outcome.index] = outcome;
            run.ended[outcome.index] = now;
        }
        SweepTime wake = schedule.NextWake(now);
        if (!pending.empty()) wake = std::min(wake, pending.begin()->first);
        if (schedule.Finished()) break;
        EXPECT_NE(wake, SweepTime::max()) << "nothing to wait for, yet not finished";
        now = std::max(now, wake);
    }
    run.finished = now;
    return run;
}

TEST(ArpSweepSchedule, WithoutLossEachHostTakesOneTryAndSilenceSeveralAfterTheTimeOut) {
    std::vector<Plan> plans(20, Arp());
    plans.push_back(Routed());  // index 20: beyond a gateway, answers echo
    plans.push_back(Routed());  // index 21: beyond a gateway, silent
    Link link;
    link.hosts[2] = {true, true};
    link.hosts[5] = {true, false};  // answers ARP, drops echo
    link.hosts[20] = {false, true};
    ArpSweepSchedule schedule(plans, kTimeout, Pace(), t0, 100);
    const Trace run = Drive(schedule, link);

    ASSERT_EQ(run.outcomes.size(), plans.size());
    EXPECT_EQ(run.outcomes.at(2).echo, 1);
    EXPECT_TRUE(run.outcomes.at(2).arpAnswered);
    EXPECT_EQ(run.Tries(2, SweepStep::Arp), 1U);
    EXPECT_EQ(run.Tries(2, SweepStep::Echo), 1U);
    EXPECT_EQ(run.outcomes.at(20).echo, 1);
    // The host that drops echo is asked by echo until its tries are spent.
    EXPECT_EQ(run.outcomes.at(5).echo, 0);
    EXPECT_TRUE(run.outcomes.at(5).arpAnswered);
    EXPECT_EQ(run.Tries(5, SweepStep::Echo), 3U);
    // Silent addresses: three tries each, given up only after the wait
    // (ARP's own; the time-out beyond the gateway).
    for (const std::size_t silent : {0U, 7U, 19U, 21U}) {
        SCOPED_TRACE(silent);
        const milliseconds wait = silent == 21 ? kTimeout : ArpSweepTries{}.arpWait;
        EXPECT_EQ(run.outcomes.at(silent).echo, 0);
        EXPECT_FALSE(run.outcomes.at(silent).arpAnswered);
        EXPECT_EQ(run.outcomes.at(silent).unsent, SweepUnsent::No);
        const SweepStep step = silent == 21 ? SweepStep::Echo : SweepStep::Arp;
        EXPECT_EQ(run.Tries(silent, step), 3U);
        SweepTime first = SweepTime::max();
        for (const auto& [time, send] : run.sent)
            if (send.index == silent) first = std::min(first, time);
        EXPECT_GE(run.ended.at(silent), first + wait);
        EXPECT_LE(run.ended.at(silent),
                  first + std::max(wait, milliseconds(60 + 90 + 135)) + milliseconds(5));
    }
    const SweepLoss loss = schedule.Loss();
    EXPECT_EQ(loss.answered, 3U);
    EXPECT_EQ(loss.answeredLate, 0U);
    EXPECT_EQ(loss.maxTries, 3U);
}

TEST(ArpSweepSchedule, RetriesBackOffAndKeepThePace) {
    ArpSweepSchedule schedule(std::vector<Plan>(3, Arp()), kTimeout, Pace(1000), t0, 0);
    const Trace run = Drive(schedule, Link{});
    std::vector<SweepTime> arpTimes;
    std::vector<SweepTime> triesOf0;
    for (const auto& [time, send] : run.sent) {
        arpTimes.push_back(time);
        if (send.index == 0) triesOf0.push_back(time);
    }
    // 1,000 a second: never two ARP requests within a millisecond.
    for (std::size_t i = 1; i < arpTimes.size(); ++i)
        EXPECT_GE(arpTimes[i] - arpTimes[i - 1], milliseconds(1));
    ASSERT_EQ(triesOf0.size(), 3U);
    const auto firstGap = triesOf0[1] - triesOf0[0];
    const auto secondGap = triesOf0[2] - triesOf0[1];
    EXPECT_GE(firstGap, milliseconds(60));
    EXPECT_GT(secondGap, firstGap) << "back-off";
}

TEST(ArpSweepSchedule, ScriptedLossFindsTheHostsAtTheirLaterTries) {
    std::vector<Plan> plans(4, Arp());
    plans.push_back(Routed());
    Link link;
    for (std::size_t i = 0; i < plans.size(); ++i) link.hosts[i] = {true, true};
    // 0: first ARP request lost; 1: first two echo requests lost; 2: ARP and
    // echo each lose their first; 4 (routed): first echo lost; 3: no loss.
    link.lost = [](const Send& send) {
        switch (send.index) {
        case 0:
            return send.step == SweepStep::Arp && send.attempt == 1;
        case 1:
            return send.step == SweepStep::Echo && send.attempt <= 2;
        case 2:
            return send.attempt == 1;
        case 4:
            return send.attempt == 1;
        default:
            return false;
        }
    };
    ArpSweepSchedule schedule(plans, kTimeout, Pace(), t0, 0);
    const Trace run = Drive(schedule, link);
    for (std::size_t i = 0; i < plans.size(); ++i) EXPECT_EQ(run.outcomes.at(i).echo, 1) << i;
    EXPECT_EQ(run.Tries(0, SweepStep::Arp), 2U);
    EXPECT_EQ(run.Tries(1, SweepStep::Echo), 3U);
    EXPECT_EQ(run.Tries(2, SweepStep::Echo), 2U);
    const SweepLoss loss = schedule.Loss();
    EXPECT_EQ(loss.answered, 5U);
    EXPECT_EQ(loss.answeredLate, 4U) << "each address counts once, however many steps lost a frame";
}

TEST(ArpSweepSchedule, ALateAnswerAfterARetryCountsAndDuplicatesChangeNothing) {
    Link link;
    link.hosts[0] = {true, true};
    link.hosts[1] = {true, true};
    link.rtt = milliseconds(100);  // slower than the first retry gap
    link.duplicateArp = true;
    ArpSweepSchedule schedule({Arp(), Arp()}, kTimeout, Pace(), t0, 0);
    const Trace run = Drive(schedule, link);
    EXPECT_EQ(run.outcomes.at(0).echo, 1);
    EXPECT_EQ(run.outcomes.at(1).echo, 1);
    EXPECT_EQ(run.duplicatesAccepted, 0);
    // The reply to the first echo request came after the second went out:
    // it counts, and by its sequence it is known to answer the first try.
    EXPECT_LE(run.Tries(0, SweepStep::Echo), 2U);
    EXPECT_FALSE(schedule.AwaitsArp(0));
    EXPECT_FALSE(schedule.ArpAnswered(0, run.finished)) << "a reply after the end";
}

TEST(ArpSweepSchedule, TriesFollowTheMeasuredLossWithinTheBound) {
    // Every host loses its first two ARP requests: the sweep sees it and
    // gives the silent addresses more tries, never more than maxTries.
    std::vector<Plan> plans(60, Arp());
    Link link;
    for (std::size_t i = 0; i < 40; ++i) link.hosts[i] = {true, true};
    link.lost = [](const Send& send) { return send.step == SweepStep::Arp && send.attempt <= 2; };
    ArpSweepTries tries;
    ArpSweepSchedule schedule(plans, kTimeout, Pace(), t0, 0, tries);
    const Trace run = Drive(schedule, link);
    for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(run.outcomes.at(i).echo, 1) << i;
    EXPECT_GT(schedule.TriesAllowed(), tries.minTries);
    EXPECT_LE(schedule.TriesAllowed(), tries.maxTries);
    EXPECT_GT(run.Tries(59, SweepStep::Arp), tries.minTries);
    EXPECT_LE(run.Tries(59, SweepStep::Arp), tries.maxTries);
    const SweepLoss loss = schedule.Loss();
    EXPECT_EQ(loss.answeredLate, 40U);
    EXPECT_EQ(loss.maxTries, run.Tries(59, SweepStep::Arp));
}

TEST(ArpSweepSchedule, RandomLossOnBothWaysFindsEveryHostOfASlash24) {
    // 121 answering hosts among 254 addresses; 10 % and 25 % of all frames
    // lost in each direction (a frame's exchange fails with 1 - (1-p)^2).
    for (const double lossRate : {0.10, 0.25}) {
        SCOPED_TRACE(lossRate);
        std::vector<Plan> plans(254, Arp());
        Link link;
        for (std::size_t i = 0; i < 121; ++i) link.hosts[i * 2] = {true, i != 7};
        std::mt19937 random(26);
        std::bernoulli_distribution drop(1 - (1 - lossRate) * (1 - lossRate));
        link.lost = [&](const Send&) { return drop(random); };
        ArpSweepSchedule schedule(plans, kTimeout, Pace(), t0, 0);
        const Trace run = Drive(schedule, link);
        int found = 0;
        for (std::size_t i = 0; i < 121; ++i) found += run.outcomes.at(i * 2).arpAnswered ? 1 : 0;
        EXPECT_GE(found, 120);
        EXPECT_GT(schedule.Loss().answeredLate, 0U);
        EXPECT_LE(run.finished - t0, std::chrono::seconds(4)) << "bounded time";
        for (std::size_t i = 1; i < 254; i += 2) EXPECT_FALSE(run.outcomes.at(i).arpAnswered);
    }
}

TEST(ArpSweepSchedule, AnIcmpErrorNeverMakesAnAddressThatAnsweredArpFree) {
    // 0 and 1 answered ARP; each echo request first meets an error (forged
    // from the target's own address, or a firewall's reject); 0 then replies
    // after 100 ms, 1 never. 2 is beyond a gateway: the error ends it, as Ping.
    Link link;
    link.hosts[0] = {true, true};
    link.hosts[1] = {true, false};
    link.hosts[2] = {false, true};
    link.errorFirst = {0, 1, 2};
    link.rtt = milliseconds(100);
    ArpSweepSchedule schedule({Arp(), Arp(), Routed()}, kTimeout, Pace(), t0, 0);
    const Trace run = Drive(schedule, link);
    EXPECT_EQ(run.outcomes.at(0).echo, 1);
    EXPECT_EQ(run.outcomes.at(1).echo, 0);
    EXPECT_TRUE(run.outcomes.at(1).arpAnswered) << "answers ARP, not ping: in use";
    EXPECT_EQ(run.outcomes.at(2).echo, -1);
    EXPECT_EQ(run.Tries(1, SweepStep::Echo), 1U) << "the error stops further tries";
}

TEST(ArpSweepSchedule, ARequestThatNeverLeftIsNeverSilence) {
    ArpSweepTries tries;
    tries.maxBufferRetries = 3;
    ArpSweepSchedule schedule({Arp(), Arp(), Routed(), Routed()}, kTimeout, Pace(), t0, 0, tries);
    SweepTime now = t0;
    std::map<std::size_t, ArpSweepSchedule::Outcome> outcomes;
    int refusals = 0;
    for (int steps = 0; steps < 100000 && !schedule.Finished(); ++steps) {
        while (auto send = schedule.NextSend(now)) {
            if (send->index == 0) {
                // The send buffer stays full.
                schedule.Refused(*send, now);
                ++refusals;
                break;
            }
            if (send->index == 1 && send->attempt == 2) {
                schedule.NotSent(*send, -1, SweepUnsent::Unsent);  // the link went away
                continue;
            }
            schedule.Sent(*send, now);
            // 2: the kernel reports each of its requests as not sent for
            // want of room (error queue); 3: no route to it at all.
            if (send->index == 2) schedule.LeftNot(2, true, now);
            if (send->index == 3) schedule.LeftNot(3, false, now);
        }
        for (const auto& outcome : schedule.TakeOutcomes(now)) outcomes[outcome.index] = outcome;
        now = std::max(now, schedule.NextWake(now));
    }
    ASSERT_TRUE(schedule.Finished());
    EXPECT_EQ(refusals, 4);
    EXPECT_EQ(outcomes.at(0).unsent, SweepUnsent::Unsent);
    EXPECT_EQ(outcomes.at(1).unsent, SweepUnsent::Unsent);
    EXPECT_EQ(outcomes.at(2).unsent, SweepUnsent::Unsent);
    EXPECT_EQ(outcomes.at(3).echo, kEchoNotSent);
    for (const auto& [index, outcome] : outcomes) EXPECT_NE(outcome.echo, 0) << index;
}

TEST(ArpSweepSchedule, SettledAddressesAndAMacSetByHandNeedNoArpAnswer) {
    Plan own;
    own.settled = kEchoNotSent;
    Plan byHand = Arp();
    byHand.echoWithoutArp = true;  // silent to ARP, answers echo to its fixed MAC
    Link link;
    link.hosts[1] = {false, true};
    ArpSweepSchedule schedule({own, byHand}, kTimeout, Pace(), t0, 0);
    const Trace run = Drive(schedule, link);
    EXPECT_EQ(run.outcomes.at(0).echo, kEchoNotSent);
    EXPECT_EQ(run.outcomes.at(1).echo, 1);
    EXPECT_FALSE(run.outcomes.at(1).arpAnswered);
}

TEST(ArpSweepSchedule, ALargeRangeKeepsItsRetriesWithinABoundedTime) {
    // A flat /16 at 2,000 ARP requests a second: the first pass alone takes
    // 33 s; retries may add only a share, so the sweep ends within 45 s.
    std::vector<Plan> plans(65534, Arp());
    Link link;
    for (std::size_t i = 0; i < plans.size(); i += 13) link.hosts[i] = {true, true};
    ArpSweepSchedule schedule(plans, kTimeout, Pace(), t0, 0);
    const Trace run = Drive(schedule, link);
    EXPECT_LE(run.finished - t0, std::chrono::seconds(45));
    for (const auto& [index, host] : link.hosts) EXPECT_EQ(run.outcomes.at(index).echo, 1) << index;
    // Every address got its first try; the retries were spread over the range.
    EXPECT_GE(run.Tries(65533, SweepStep::Arp), 1U);
    EXPECT_GE(schedule.Loss().maxTries, 2U);
}

}  // namespace
}  // namespace qamo
