// The probe helper's session rules, over a scripted engine and a socket pair
// (no network): which replies a sequence of client messages gets, what the
// engine is asked, how a session ends. Message orders, the cancel rule, a
// client that goes, malformed messages.
#include "probe_support/SessionHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qamo::probe {
namespace {

using testing::RunSession;
using testing::ScriptedEngine;

Ipv4Address A(const char* text) { return *Ipv4Address::Parse(text); }

Message PingMessage(std::uint32_t id, const char* address, std::uint32_t timeoutMs = 500) {
    Request request;
    request.type = RequestType::Ping;
    request.id = id;
    request.address = A(address);
    request.timeoutMs = timeoutMs;
    return WriteRequest(request);
}
// The wait travels in timeoutMs, the same field a ping uses. Its default of 400 differs from the
// ping's 500, so the two kinds of request stay distinguishable in the engine's calls.
Message ArpMessage(std::uint32_t id, const char* address, std::uint32_t waitMs = 400) {
    Request request;
    request.type = RequestType::ArpLookup;
    request.id = id;
    request.address = A(address);
    request.timeoutMs = waitMs;
    return WriteRequest(request);
}
// Order matters: an outcome names its target by position, counted across all lists sent under one
// id. Two addresses in one message and one in the next get the indexes 0, 1 and 2.
Message TargetsMessage(std::uint32_t id, const std::vector<const char*>& addresses) {
    Request request;
    request.type = RequestType::SweepTargets;
    request.id = id;
    for (const char* address : addresses) request.targets.push_back(A(address));
    return WriteRequest(request);
}
// The id must be that of the target lists before it, and count the total number of targets in
// them, or the run is refused. Zero for gapMicros or arp leaves the helper's own pace. The
// time-out is fixed at 500 because SweepCall writes that number into the call it expects.
Message RunMessage(std::uint32_t id, std::uint32_t count, std::uint32_t gapMicros = 0,
                   std::uint32_t arp = 0) {
    Request request;
    request.type = RequestType::SweepRun;
    request.id = id;
    request.count = count;
    request.timeoutMs = 500;
    request.gapMicros = gapMicros;
    request.arpPerSecond = arp;
    return WriteRequest(request);
}
// Carries only the id. A cancel gets no reply of its own; what shows is the final reply of the
// request it ended.
Message CancelMessage(std::uint32_t id) {
    Request request;
    request.type = RequestType::Cancel;
    request.id = id;
    return WriteRequest(request);
}

// One line per reply; the outcome batches of one sweep are joined (where a
// batch ends depends on time), so "outcomes 5: 0+ 1- 2+" lists index and
// answered (+) or not (-).
std::vector<std::string> Describe(const std::vector<Message>& replies) {
    std::vector<std::string> lines;
    for (const Message& message : replies) {
        const std::optional<Reply> reply = ReadReply(message.data(), message.size());
        if (!reply) {
            // An unreadable reply becomes a line of its own, so it appears in the comparison with
            // the expected lines instead of being dropped or stopping the test.
            lines.emplace_back("malformed reply");
            continue;
        }
        const std::string id = std::to_string(reply->id);
        switch (reply->type) {
        case ReplyType::Hello:
            // The flags come first, then the echo mode as a number. The Hello's line carries no
            // id, unlike those of the other replies.
            lines.push_back("hello " + std::to_string(reply->flags) + " " +
                            std::to_string(static_cast<int>(reply->echoMode)));
            break;
        case ReplyType::PingResult:
            lines.push_back("ping " + id + ": " + std::to_string(static_cast<int>(reply->echo)));
            // The numbers the tests expect are 1 for an answer, 0 for none, -1 for a cancelled
            // ping and -2 for one that was not sent.
            break;
        case ReplyType::MacResult:
            // Only the last byte of the MAC is shown, in decimal, which is enough to tell the
            // scripted addresses apart.
            lines.push_back("mac " + id + ": " + (reply->found ? std::to_string(reply->mac[5]) : "none"));
            break;
        case ReplyType::SweepOutcomes: {
            const std::string head = "outcomes " + id + ":";
            // rfind with position 0 only asks whether the last line starts with head. Batches are
            // therefore joined only while they follow each other directly; a reply of another kind
            // in between starts a new outcomes line. The colon in head keeps id 5 from matching id
            // 51.
            if (lines.empty() || lines.back().rfind(head, 0) != 0) lines.push_back(head);
            // Indexes are listed in the order they arrived, not sorted, so the tests also pin the
            // order of reporting. The minus stands for every echo code other than Answered.
            for (const SweepOutcome& outcome : reply->outcomes)
                lines.back() +=
                    " " + std::to_string(outcome.index) + (outcome.echo == EchoCode::Answered ? "+" : "-");
            break;
        }
        case ReplyType::SweepDone:
            // The count is the number of outcomes reported, not of targets asked for: a sweep of
            // three that is cancelled after its first outcome reads "cancelled 1".
            lines.push_back("done " + id + ": " + (reply->completed ? "completed " : "cancelled ") +
                            std::to_string(reply->count));
            break;
        case ReplyType::Refused:
            // In the tests below, reason 1 goes with a forbidden address, 2 with a time-out out of
            // bounds, 3 with a run or target list that does not fit, and 4 with an engine that
            // failed during the sweep.
            lines.push_back("refused " + id + ": " + std::to_string(static_cast<int>(reply->reason)));
            break;
        case ReplyType::SweepConflict:
            lines.push_back("conflict " + id + ": " + std::to_string(reply->index) + " mac " +
                            std::to_string(reply->mac[5]));
            break;
        case ReplyType::SweepLoss:
            // The order is answered, answered late, most tries, so a scripted loss of {2, 1, 4}
            // reads "2 1 4".
            lines.push_back("loss " + id + ": " + std::to_string(reply->loss.answered) + " " +
                            std::to_string(reply->loss.answeredLate) + " " +
                            std::to_string(reply->loss.maxTries));
            break;
        case ReplyType::Heard:
            lines.push_back("heard " + id + ": kind " + std::to_string(reply->heardKind));
            break;
        }
    }
    return lines;
}

using Lines = std::vector<std::string>;

// The engine call for a sweep of count targets with the 500 ms time-out, at
// the helper's own pace unless gap (µs, -1: own) or arp (0: own) say other.
std::string SweepCall(std::size_t count, long long gap = -1, std::uint32_t arp = 0) {
    // The expected pace is taken from a default SweepPace, so changing the helper's defaults does
    // not break these tests. SweepCall(1, 5000, 20) gives "sweep 1 500 gap 5000 arp 20", while
    // SweepCall(1) fills in both defaults.
    const SweepPace standard;
    return "sweep " + std::to_string(count) + " 500 gap " +
           std::to_string(gap < 0 ? static_cast<long long>(standard.gap.count()) : gap) + " arp " +
           std::to_string(arp == 0 ? standard.arpPerSecond : arp);
}
// What the scripted engine's abilities come to when a case leaves them alone. RunCases puts this
// line ahead of the expected replies, so a change to those defaults shows up in nearly every case.
const std::string kHello = "hello 7 2";

// The cases are written as brace lists, so the order of the fields is part of their meaning:
// replies and calls have the same type, and swapping them would still compile. A case that leaves
// out the status expects 0.
struct SessionCase {
    std::string name;
    std::vector<Message> messages;
    std::function<void(ScriptedEngine&)> script;
    Lines replies;  // after the Hello
    Lines calls;
    int status = 0;
};

// Each case runs in a session of its own, so nothing prepared in one can leak into the next. The
// checks are EXPECTs labelled with the case's name, so one failing case does not hide the others.
void RunCases(const std::vector<SessionCase>& cases, bool peerGoneFirst = false) {
    for (const SessionCase& c : cases) {
        const auto result = RunSession(
            c.messages,
            [&](ScriptedEngine& engine) {
                // Cases that write {} for the script hold an empty std::function, and calling that
                // would throw.
                if (c.script) c.script(engine);
            },
            peerGoneFirst);
        Lines expected = c.replies;
        // A client that has gone before the session starts receives no Hello, so none is expected
        // then.
        if (!peerGoneFirst) expected.insert(expected.begin(), kHello);
        EXPECT_EQ(Describe(result.replies), expected) << c.name;
        EXPECT_EQ(result.calls, c.calls) << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
    }
}

// The engine is not told to wait for a cancel here, so each request ends with its own result
// although further messages follow it.
TEST(ProbeServerTest, AnswersEachRequestInOrder) {
    RunCases({
        {"a ping", {PingMessage(1, "10.0.0.1")}, {}, {"ping 1: 1"}, {"ping 10.0.0.1 500"}},
        {"a ping without answer",
         {PingMessage(1, "10.0.0.1", 2000)},
         [](ScriptedEngine& e) { e.echo = EchoCode::NoAnswer; },
         {"ping 1: 0"},
         {"ping 10.0.0.1 2000"}},
        {"a ping not sent",
         {PingMessage(1, "10.0.0.1")},
         [](ScriptedEngine& e) { e.echo = EchoCode::NotSent; },
         {"ping 1: -2"},
         {"ping 10.0.0.1 500"}},
        {"an ARP lookup", {ArpMessage(2, "10.0.0.2")}, {}, {"mac 2: 80"}, {"arp 10.0.0.2 400"}},
        {"an ARP lookup without answer",
         {ArpMessage(2, "10.0.0.2")},
         [](ScriptedEngine& e) { e.mac.reset(); },
         {"mac 2: none"},
         {"arp 10.0.0.2 400"}},
        {"requests one after the other",
         {PingMessage(1, "10.0.0.1"), ArpMessage(2, "10.0.0.2"), PingMessage(3, "127.0.0.1")},
         {},
         {"ping 1: 1", "mac 2: 80", "ping 3: 1"},
         {"ping 10.0.0.1 500", "arp 10.0.0.2 400", "ping 127.0.0.1 500"}},
        {"nothing asked", {}, {}, {}, {}},
    });
}

TEST(ProbeServerTest, RefusesWhatItMustNotSendWithoutAskingTheEngine) {
    RunCases({
        {"ping broadcast", {PingMessage(1, "255.255.255.255")}, {}, {"refused 1: 1"}, {}},
        {"ping multicast", {PingMessage(1, "224.0.0.1")}, {}, {"refused 1: 1"}, {}},
        {"ping without time-out", {PingMessage(1, "10.0.0.1", 0)}, {}, {"refused 1: 2"}, {}},
        {"ping too long", {PingMessage(1, "10.0.0.1", kMaxEchoTimeoutMs + 1)}, {}, {"refused 1: 2"}, {}},
        {"ARP for loopback", {ArpMessage(1, "127.0.0.1")}, {}, {"refused 1: 1"}, {}},
        {"ARP waiting too long", {ArpMessage(1, "10.0.0.2", kMaxArpWaitMs + 1)}, {}, {"refused 1: 2"}, {}},
        {"targets with a reserved address",
         {TargetsMessage(4, {"10.0.0.1", "240.0.0.1"})},
         {},
         {"refused 4: 1"},
         {}},
        {"a refusal ends nothing",
         {PingMessage(1, "0.0.0.0"), PingMessage(2, "10.0.0.1")},
         {},
         {"refused 1: 1", "ping 2: 1"},
         {"ping 10.0.0.1 500"}},
    });
}

// Prepared targets last for one run and only while nothing else comes between. A target list under
// a second id is itself refused and also drops the first list, which is why that case expects two
// refusals for id 6: one for the list, one for the run.
TEST(ProbeServerTest, SweepsOnlyTheTargetsPreparedForThem) {
    RunCases({
        {"targets in two parts, then the run",
         {TargetsMessage(5, {"10.0.0.1", "10.0.0.2"}), TargetsMessage(5, {"10.0.0.3"}), RunMessage(5, 3)},
         {},
         {"outcomes 5: 0+ 1- 2+", "done 5: completed 3"},
         {SweepCall(3)}},
        {"a run that counts other targets",
         {TargetsMessage(5, {"10.0.0.1", "10.0.0.2"}), RunMessage(5, 3)},
         {},
         {"refused 5: 3"},
         {}},
        {"a run under another id",
         {TargetsMessage(5, {"10.0.0.1"}), RunMessage(6, 1)},
         {},
         {"refused 6: 3"},
         {}},
        {"a run without targets", {RunMessage(5, 1)}, {}, {"refused 5: 3"}, {}},
        {"targets under a second id drop the first",
         {TargetsMessage(5, {"10.0.0.1"}), TargetsMessage(6, {"10.0.0.2"}), RunMessage(6, 1)},
         {},
         {"refused 6: 3", "refused 6: 3"},
         {}},
        {"another request between targets and run drops the targets",
         {TargetsMessage(5, {"10.0.0.1"}), PingMessage(1, "10.0.0.9"), RunMessage(5, 1)},
         {},
         {"ping 1: 1", "refused 5: 3"},
         {"ping 10.0.0.9 500"}},
        {"a run uses its targets up",
         {TargetsMessage(5, {"10.0.0.1"}), RunMessage(5, 1), RunMessage(5, 1)},
         {},
         {"outcomes 5: 0+", "done 5: completed 1", "refused 5: 3"},
         {SweepCall(1)}},
        {"a refused target list leaves nothing to run",
         {TargetsMessage(5, {"10.0.0.1"}), TargetsMessage(5, {"224.0.0.1"}), RunMessage(5, 1)},
         {},
         {"refused 5: 1", "refused 5: 3"},
         {}},
        {"a second MAC goes ahead of its address's row, the loss ahead of the end",
         {TargetsMessage(5, {"10.0.0.1", "10.0.0.2", "10.0.0.3"}), RunMessage(5, 3)},
         [](ScriptedEngine& e) {
             // The key is the target's index, here 10.0.0.1. The last byte, 0x77, is the 119 in
             // the expected conflict line.
             e.conflicts[0] = MacBytes{0x02, 0x10, 0, 0, 0, 0x77};
             // One of the two answers came late, so a loss reply is expected between the outcomes
             // and the end.
             e.loss = {2, 1, 4};
         },
         {"conflict 5: 0 mac 119", "outcomes 5: 0+ 1- 2+", "loss 5: 2 1 4", "done 5: completed 3"},
         {SweepCall(3)}},
        {"a sweep without loss says nothing of it",
         {TargetsMessage(5, {"10.0.0.1"}), RunMessage(5, 1)},
         [](ScriptedEngine& e) {
             // Nobody answered late, so no loss line is expected even though up to three tries are
             // reported.
             e.loss = {1, 0, 3};
         },
         {"outcomes 5: 0+", "done 5: completed 1"},
         {SweepCall(1)}},
        {"an engine that cannot sweep",
         {TargetsMessage(5, {"10.0.0.1", "10.0.0.2"}), RunMessage(5, 2)},
         [](ScriptedEngine& e) { e.sweepThrows = true; },
         {"outcomes 5: 0+ 1-", "refused 5: 4"},
         {SweepCall(2)}},
        {"an engine that reports an address twice or one it was not given",
         {TargetsMessage(5, {"10.0.0.1", "10.0.0.2"}), RunMessage(5, 2)},
         [](ScriptedEngine& e) {
             // Of these four reports the second 1 and the 7, which lies outside the two targets,
             // are dropped. What is left is 1 and 0 in that order, and the final count is 2, not
             // 4.
             e.sweepIndexes = std::vector<std::uint32_t>{1, 1, 7, 0};
         },
         {"outcomes 5: 1- 0+", "done 5: completed 2"},
         {SweepCall(2)}},
    });
}

TEST(ProbeServerTest, TargetsAcrossMessagesStayWithinASixteen) {
    // Eight full target lists make a /16; one more address is refused, and
    // the run that follows finds nothing prepared.
    Request full;
    full.type = RequestType::SweepTargets;
    full.id = 5;
    for (std::uint32_t i = 0; i < kMaxTargetsPerMessage; ++i)
        full.targets.push_back(Ipv4Address::FromHostOrder(0x0A000001U + i));
    // The same list is sent again and again under one id. Repeated addresses draw no refusal, so
    // it is the number of targets that counts against the limit, not how many differ.
    std::vector<Message> messages(kMaxSweepTargets / kMaxTargetsPerMessage, WriteRequest(full));
    messages.push_back(TargetsMessage(5, {"10.200.0.1"}));
    // Two runs tell the possible outcomes apart: this count would fit if the extra address had
    // been kept, the next one if only that address had been left out. Both are refused, because
    // the refused list took all prepared targets with it.
    messages.push_back(RunMessage(5, kMaxSweepTargets + 1));
    messages.push_back(RunMessage(5, kMaxSweepTargets));
    const auto result = RunSession(messages, [](ScriptedEngine&) {});
    EXPECT_EQ(Describe(result.replies), (Lines{kHello, "refused 5: 3", "refused 5: 3", "refused 5: 3"}));
    EXPECT_TRUE(result.calls.empty());
}

// The bounds act in different ways. A gap of 10 µs is raised to the helper's own and an excessive
// ARP rate is cut to kMaxArpPerSecond, both without a word to the caller, but a gap above
// kMaxSweepGapMicros gets the whole run refused.
TEST(ProbeServerTest, CallerMaySlowASweepDownOnly) {
    RunCases({
        {"a narrower gap than the helper's own",
         {TargetsMessage(5, {"10.0.0.1"}), RunMessage(5, 1, 10)},
         {},
         {"outcomes 5: 0+", "done 5: completed 1"},
         {SweepCall(1)}},
        {"a wider gap, a slower ARP rate",
         {TargetsMessage(5, {"10.0.0.1"}), RunMessage(5, 1, 5000, 20)},
         {},
         {"outcomes 5: 0+", "done 5: completed 1"},
         {SweepCall(1, 5000, 20)}},
        {"an ARP rate above the engine's bound",
         {TargetsMessage(5, {"10.0.0.1"}), RunMessage(5, 1, 0, 4000000000U)},
         {},
         {"outcomes 5: 0+", "done 5: completed 1"},
         {SweepCall(1, -1, kMaxArpPerSecond)}},
        {"a gap above a second",
         {TargetsMessage(5, {"10.0.0.1"}), RunMessage(5, 1, kMaxSweepGapMicros + 1)},
         {},
         {"refused 5: 3"},
         {}},
    });
}

// Any message cancels the request under way: the request ends with its
// final reply, then the message is read as usual.
TEST(ProbeServerTest, AnyMessageCancelsTheRequestUnderWay) {
    // The set names engine calls by number, from 0, that hold until they are cancelled. Only the
    // first one waits, so in the case of two pings the second is answered normally.
    const auto waitFirst = [](ScriptedEngine& e) { e.waitForCancel = {0}; };
    RunCases({
        {"a cancel ends a ping",
         {PingMessage(1, "10.0.0.1"), CancelMessage(1)},
         waitFirst,
         {"ping 1: -1"},
         {"ping 10.0.0.1 500"}},
        {"a cancel ends an ARP lookup",
         {ArpMessage(1, "10.0.0.2"), CancelMessage(1)},
         waitFirst,
         {"mac 1: none"},
         {"arp 10.0.0.2 400"}},
        {"a cancel ends a sweep with the outcomes it had",
         {TargetsMessage(5, {"10.0.0.1", "10.0.0.2", "10.0.0.3"}), RunMessage(5, 3), CancelMessage(5)},
         waitFirst,
         {"outcomes 5: 0+", "done 5: cancelled 1"},
         {SweepCall(3)}},
        {"a new request ends the one under way and is served",
         {PingMessage(1, "10.0.0.1"), PingMessage(2, "10.0.0.2")},
         waitFirst,
         {"ping 1: -1", "ping 2: 1"},
         {"ping 10.0.0.1 500", "ping 10.0.0.2 500"}},
        {"a cancel with nothing under way gets no answer",
         {CancelMessage(9), PingMessage(1, "10.0.0.1"), CancelMessage(1)},
         {},
         {"ping 1: 1"},
         {"ping 10.0.0.1 500"}},
        {"a cancel between targets and run drops the targets",
         {TargetsMessage(5, {"10.0.0.1"}), CancelMessage(5), RunMessage(5, 1)},
         {},
         {"refused 5: 3"},
         {}},
    });
}

// No cancel message is sent in these cases; the close alone has to release the waiting engine. The
// final replies are still expected, so the session finishes the request before it ends.
TEST(ProbeServerTest, AClientThatGoesEndsTheSession) {
    // The client's close also cancels the request under way; the helper
    // then ends with status 0.
    RunCases({
        {"gone during a ping",
         {PingMessage(1, "10.0.0.1")},
         [](ScriptedEngine& e) { e.waitForCancel = {0}; },
         {"ping 1: -1"},
         {"ping 10.0.0.1 500"}},
        {"gone during a sweep",
         {TargetsMessage(5, {"10.0.0.1", "10.0.0.2"}), RunMessage(5, 2)},
         [](ScriptedEngine& e) { e.waitForCancel = {0}; },
         {"outcomes 5: 0+", "done 5: cancelled 1"},
         {SweepCall(2)}},
    });
    // Gone before the Hello: the send fails, status 2, nothing asked.
    RunCases({{"gone before the hello", {PingMessage(1, "10.0.0.1")}, {}, {}, {}, 2}}, true);
}

// Status 2 marks a session ended by a malformed message. No reply answers that message, and the
// valid ping placed after it must never reach the engine.
TEST(ProbeServerTest, AMalformedMessageEndsTheSession) {
    Message wrongVersion = PingMessage(2, "10.0.0.1");
    // The first byte of a message is the protocol version.
    wrongVersion[0] = kProtocolVersion + 1;
    Message tooLong = PingMessage(2, "10.0.0.1");
    // A single surplus byte is enough: the length must match the request exactly, not merely be
    // sufficient.
    tooLong.push_back(0);
    Message huge(kMaxMessageBytes + 1, 0);
    // Well formed as a reply, but the helper accepts only requests from its client.
    const Message reply = WriteReply(Reply{});
    RunCases({
        {"another version",
         {PingMessage(1, "10.0.0.1"), wrongVersion, PingMessage(3, "10.0.0.3")},
         {},
         {"ping 1: 1"},
         {"ping 10.0.0.1 500"},
         2},
        {"a body one byte too long", {tooLong, PingMessage(3, "10.0.0.3")}, {}, {}, {}, 2},
        {"a record larger than any message", {huge, PingMessage(3, "10.0.0.3")}, {}, {}, {}, 2},
        {"a reply sent as a request", {reply}, {}, {}, {}, 2},
        // A record of no bytes reads as the client's close (recv says 0 for
        // both): the session ends all the same, and nothing after it is served.
        {"an empty record", {Message{}, PingMessage(3, "10.0.0.3")}, {}, {}, {}, 0},
        {"malformed while a ping waits",
         {PingMessage(1, "10.0.0.1"), Message{1, 2, 3}},
         [](ScriptedEngine& e) { e.waitForCancel = {0}; },
         {"ping 1: -1"},
         {"ping 10.0.0.1 500"},
         2},
    });
}

// Calls RunSession directly, since RunCases would expect the usual kHello.
TEST(ProbeServerTest, HelloSaysWhatTheEngineKept) {
    const auto result = RunSession({}, [](ScriptedEngine& e) {
        // Bit 20 is the flag unknown to the protocol. With it masked out only kHelloArpSocket
        // remains, the 2 in the expected line; the 1 after it is the Datagram mode.
        e.abilities = {kHelloArpSocket | (1U << 20), EchoMode::Datagram};
    });
    // A flag the protocol does not know never goes out.
    EXPECT_EQ(Describe(result.replies), (Lines{"hello 2 1"}));
}

TEST(ProbeServerTest, AskedPaceKeepsTheHelpersBounds) {
    const SweepPace standard;
    // The first two fields are what the caller asks, the last two the pace that must come out.
    struct Case {
        std::uint32_t gapMicros;
        std::uint32_t arpPerSecond;
        std::chrono::microseconds gap;
        std::uint32_t arp;
    };
    // Zero means nothing was asked, and 1 µs is raised to the helper's own gap. The widest gap is
    // still taken as it is, and so is a rate of 1; a rate one above the maximum is cut to it.
    // Wider gaps have no row because the session refuses such a run.
    const Case cases[] = {
        {0, 0, standard.gap, standard.arpPerSecond},
        {1, 0, standard.gap, standard.arpPerSecond},
        {kMaxSweepGapMicros, 1, std::chrono::microseconds(kMaxSweepGapMicros), 1},
        {0, kMaxArpPerSecond + 1, standard.gap, kMaxArpPerSecond},
    };
    for (const Case& c : cases) {
        Request run;
        run.type = RequestType::SweepRun;
        run.gapMicros = c.gapMicros;
        run.arpPerSecond = c.arpPerSecond;
        const SweepPace pace = AskedSweepPace(run);
        EXPECT_EQ(pace.gap, c.gap) << c.gapMicros;
        EXPECT_EQ(pace.arpPerSecond, c.arp) << c.arpPerSecond;
        // The number in flight stays the helper's own, whatever gap and rate were asked for.
        EXPECT_EQ(pace.maxInFlight, standard.maxInFlight);
    }
}

}  // namespace
}  // namespace qamo::probe
