// The probe helper's protocol: every message survives a write and a read, the
// strict readers refuse every malformed message of the table below, and the
// helper's request check refuses what it must not send.
#include "net/ProbeProtocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qamo::probe {
namespace {

// The text must be a valid dotted address, because the parse result is dereferenced unchecked. The
// tests pass literals or text built from bounded numbers.
Ipv4Address Address(const char* text) { return *Ipv4Address::Parse(text); }

// Lets a test pass a whole Message. The probe:: qualifier is needed: inside this unnamed namespace
// the plain name finds this one-argument overload first and hides the pointer-and-size reader.
std::optional<Request> ReadRequest(const Message& message) {
    return probe::ReadRequest(message.data(), message.size());
}
// The same wrapper for replies, qualified for the same reason.
std::optional<Reply> ReadReply(const Message& message) {
    return probe::ReadReply(message.data(), message.size());
}

// Builds the 8 header bytes by hand, so that a malformed message does not depend on the writer
// under test: version, type, two reserved bytes, then the id with its lowest byte first. Only the
// low byte of id is kept, so an id above 255 would be cut.
Message Header(std::uint8_t type, std::uint32_t id = 7) {
    return {kProtocolVersion, type, 0, 0, static_cast<unsigned char>(id), 0, 0, 0};
}

// Takes the message by value and returns the extended copy, so the caller's header stays as it
// was. Nothing fits the body to the type; that is what lets the tables pair a type with a wrong
// body.
Message With(Message message, const std::vector<unsigned char>& body) {
    message.insert(message.end(), body.begin(), body.end());
    return message;
}

TEST(ProbeProtocol, RequestsSurviveWriteAndRead) {
    Request ping;
    ping.type = RequestType::Ping;
    // Four different bytes, so a reader that swapped or dropped one would return another id.
    ping.id = 0x01020304;
    ping.address = Address("192.168.1.10");
    ping.timeoutMs = 500;
    Request arp = ping;
    arp.type = RequestType::ArpLookup;
    Request targets;
    targets.type = RequestType::SweepTargets;
    targets.id = 9;
    // 300 does not fit in one byte, so the count on the wire needs its second byte. The last octet
    // stays within 1 to 250 and wraps: i = 1 and i = 251 both give 10.0.1.2. The list therefore
    // holds repeats, which must come back in place and not merged.
    for (int i = 1; i <= 300; ++i)
        targets.targets.push_back(Address(("10.0.1." + std::to_string(i % 250 + 1)).c_str()));
    Request run;
    run.type = RequestType::SweepRun;
    run.id = 9;
    run.count = 300;
    run.timeoutMs = 500;
    run.gapMicros = 1000;
    run.arpPerSecond = 500;
    Request cancel;
    cancel.type = RequestType::Cancel;
    cancel.id = 9;

    // Every field is compared for every type. A field the type does not carry holds its default in
    // the request, so a reader that filled it from the wrong bytes would fail here.
    for (const Request& request : {ping, arp, targets, run, cancel}) {
        const std::optional<Request> read = ReadRequest(WriteRequest(request));
        ASSERT_TRUE(read) << static_cast<int>(request.type);
        EXPECT_EQ(read->type, request.type);
        EXPECT_EQ(read->id, request.id);
        EXPECT_EQ(read->address, request.address);
        EXPECT_EQ(read->timeoutMs, request.timeoutMs);
        EXPECT_EQ(read->count, request.count);
        EXPECT_EQ(read->gapMicros, request.gapMicros);
        EXPECT_EQ(read->arpPerSecond, request.arpPerSecond);
        EXPECT_EQ(read->targets, request.targets);
    }
    // Addresses keep their network byte order on the wire.
    const Message written = WriteRequest(ping);
    // The address follows the 8-byte header, at bytes 8 to 11. Numbers such as the id go lowest
    // byte first, so an address written the same way would appear as 10, 1, 168, 192.
    EXPECT_EQ(std::vector<unsigned char>(written.begin() + 8, written.begin() + 12),
              (std::vector<unsigned char>{192, 168, 1, 10}));
}

TEST(ProbeProtocol, RepliesSurviveWriteAndRead) {
    Reply hello;
    hello.type = ReplyType::Hello;
    hello.flags = kHelloRawIcmp | kHelloEchoAllowed;
    hello.echoMode = EchoMode::Raw;
    Reply ping;
    ping.type = ReplyType::PingResult;
    ping.id = 3;
    ping.echo = EchoCode::NotSent;
    Reply mac;
    mac.type = ReplyType::MacResult;
    mac.id = 4;
    mac.found = true;
    mac.mac = {0x02, 0x3A, 0x7D, 0, 0, 0x31};
    Reply outcomes;
    outcomes.type = ReplyType::SweepOutcomes;
    outcomes.id = 5;
    outcomes.outcomes.resize(3);
    // 65535 is the highest index the reader takes; the table of malformed replies has 65536
    // refused.
    outcomes.outcomes[0] = {
        65535, EchoCode::Answered, kOutcomeMacKnown | kOutcomeArpAnswered, {1, 2, 3, 4, 5, 6}};
    // An ARP answer without the MAC flag is valid as long as the MAC stays all zero; a MAC without
    // its flag is refused.
    outcomes.outcomes[1] = {0, EchoCode::NoAnswer, kOutcomeArpAnswered, {}};
    outcomes.outcomes[2] = {7, EchoCode::Failed, kOutcomeNotSent, {}};
    // Appended after the resize to 3, so the message carries four outcomes. The count of 3 in the
    // reply below belongs to a separate message and is not tied to this list.
    outcomes.outcomes.push_back({8, EchoCode::NotSent, kOutcomeNeighbourTable, {}});
    Reply done;
    done.type = ReplyType::SweepDone;
    done.id = 5;
    done.completed = true;
    done.count = 3;
    Reply refused;
    refused.type = ReplyType::Refused;
    refused.id = 6;
    refused.reason = RefusalReason::BadTimeout;

    for (const Reply& reply : {hello, ping, mac, outcomes, done, refused}) {
        const std::optional<Reply> read = ReadReply(WriteReply(reply));
        ASSERT_TRUE(read) << static_cast<int>(reply.type);
        EXPECT_EQ(read->type, reply.type);
        EXPECT_EQ(read->id, reply.id);
        EXPECT_EQ(read->flags, reply.flags);
        EXPECT_EQ(read->echoMode, reply.echoMode);
        EXPECT_EQ(read->echo, reply.echo);
        EXPECT_EQ(read->found, reply.found);
        EXPECT_EQ(read->mac, reply.mac);
        EXPECT_EQ(read->completed, reply.completed);
        EXPECT_EQ(read->count, reply.count);
        EXPECT_EQ(read->reason, reply.reason);
        // This must be an ASSERT: the loop indexes both lists by the size of the written one, and
        // a shorter read list would be overrun.
        ASSERT_EQ(read->outcomes.size(), reply.outcomes.size());
        for (std::size_t i = 0; i < reply.outcomes.size(); ++i) {
            EXPECT_EQ(read->outcomes[i].index, reply.outcomes[i].index);
            EXPECT_EQ(read->outcomes[i].echo, reply.outcomes[i].echo);
            EXPECT_EQ(read->outcomes[i].flags, reply.outcomes[i].flags);
            EXPECT_EQ(read->outcomes[i].mac, reply.outcomes[i].mac);
        }
    }
}

TEST(ProbeProtocol, RequestReaderRefusesMalformedMessages) {
    // A valid ping body: the address in network order, then the time-out lowest byte first, 0xF4 +
    // 0x01 * 256 = 500. The cases built on it are wrong in one header byte alone.
    const std::vector<unsigned char> pingBody = {192, 168, 1, 10, 0xF4, 0x01, 0, 0};
    Message wrongVersion = With(Header(1), pingBody);
    // Byte 0 is the version. The case holds only while kProtocolVersion is not 2.
    wrongVersion[0] = 2;
    Message reservedSet = With(Header(1), pingBody);
    reservedSet[3] = 1;
    // 0x01 + 0x20 * 256 = 8193. The body is then filled with exactly 8193 addresses of four bytes,
    // so count and length agree and only the bound on targets can refuse it.
    Message tooMany = With(Header(3), {0x01, 0x20, 0, 0});  // 8193 targets
    tooMany.resize(tooMany.size() + 8193 * 4, 10);
    // The count, 8192, is within the bound here; the single trailing byte is what makes the
    // message malformed.
    Message tooLarge = With(Header(3), {0, 0x20, 0, 0});  // 8192 targets, plus one byte
    tooLarge.resize(tooLarge.size() + 8192 * 4 + 1, 10);
    Message huge = With(Header(5), {});
    huge.resize(kMaxMessageBytes + 1);
    // Request types on the wire are 1 ping, 2 ARP look-up, 3 sweep targets, 4 sweep run and 5
    // cancel, so 0 and 6 lie just outside. Lengths must match exactly: a ping body of 7 or 9 bytes
    // is refused, and so is a run body of 12 or 17.
    const std::vector<std::pair<std::string, Message>> cases = {
        {"empty", {}},
        {"header cut short", {kProtocolVersion, 1, 0, 0, 7, 0, 0}},
        {"other version", wrongVersion},
        {"reserved field set", reservedSet},
        {"unknown type 0", With(Header(0), pingBody)},
        {"unknown type 6", With(Header(6), pingBody)},
        {"a reply type as request", With(Header(0x82), {1, 0, 0, 0})},
        {"ping body short", With(Header(1), {192, 168, 1, 10, 0xF4, 0x01, 0})},
        {"ping body long", With(Header(1), {192, 168, 1, 10, 0xF4, 0x01, 0, 0, 0})},
        {"arp without body", Header(2)},
        {"targets without count", With(Header(3), {1, 0})},
        {"no targets", With(Header(3), {0, 0, 0, 0})},
        {"fewer targets than counted", With(Header(3), {2, 0, 0, 0, 10, 0, 0, 1})},
        {"more targets than counted", With(Header(3), {1, 0, 0, 0, 10, 0, 0, 1, 10, 0, 0, 2})},
        {"targets above the bound", tooMany},
        {"run body short", With(Header(4), {1, 0, 0, 0, 0xF4, 0x01, 0, 0, 0, 0, 0, 0})},
        {"run body long", With(Header(4), {1, 0, 0, 0, 0xF4, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"cancel with a body", With(Header(5), {0})},
        {"larger than any message", huge},
        {"one byte more than a full target list", tooLarge},
    };
    for (const auto& [name, message] : cases) EXPECT_FALSE(ReadRequest(message)) << name;
    // No data at all must be refused by its length, before the null pointer is read.
    EXPECT_FALSE(probe::ReadRequest(nullptr, 0));
}

TEST(ProbeProtocol, ReplyReaderRefusesMalformedMessages) {
    // Reply types start at 0x81, apart from the request types. An outcome takes 12 bytes after the
    // four-byte count: index (4), echo (1), flags (1) and MAC (6). The row cut short has 11 of
    // them. In "unsent twice over" the flags value 12 sets two bits, 4 and 8, at once.
    const std::vector<std::pair<std::string, Message>> cases = {
        {"unknown hello flag", With(Header(0x81), {8, 0, 0, 0, 2, 0, 0, 0})},
        {"unknown echo mode", With(Header(0x81), {1, 0, 0, 0, 3, 0, 0, 0})},
        {"echo outcome 2", With(Header(0x82), {2, 0, 0, 0})},
        {"echo outcome -3", With(Header(0x82), {0xFD, 0xFF, 0xFF, 0xFF})},
        {"found 2", With(Header(0x83), {2, 1, 2, 3, 4, 5, 6, 0})},
        {"mac padding set", With(Header(0x83), {1, 1, 2, 3, 4, 5, 6, 1})},
        {"no outcomes", With(Header(0x84), {0, 0, 0, 0})},
        {"outcome index above a /16", With(Header(0x84), {1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0})},
        {"outcome echo 5", With(Header(0x84), {1, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0})},
        {"unknown outcome flag", With(Header(0x84), {1, 0, 0, 0, 1, 0, 0, 0, 1, 16, 0, 0, 0, 0, 0, 0})},
        {"unsent twice over", With(Header(0x84), {1, 0, 0, 0, 1, 0, 0, 0, 0xFF, 12, 0, 0, 0, 0, 0, 0})},
        {"a MAC without its flag", With(Header(0x84), {1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 1})},
        {"outcome cut short", With(Header(0x84), {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0})},
        {"completed 2", With(Header(0x85), {2, 0, 0, 0, 1, 0, 0, 0})},
        {"refusal reason 0", With(Header(0x86), {0, 0, 0, 0})},
        {"refusal reason 5", With(Header(0x86), {5, 0, 0, 0})},
        {"a request type as reply", With(Header(1), {192, 168, 1, 10, 0xF4, 0x01, 0, 0})},
    };
    for (const auto& [name, message] : cases) EXPECT_FALSE(ReadReply(message)) << name;
}

TEST(ProbeProtocol, HelperRefusesWhatItMustNotSend) {
    const auto ping = [](const char* address, std::uint32_t timeoutMs) {
        Request request;
        request.type = RequestType::Ping;
        request.address = Address(address);
        request.timeoutMs = timeoutMs;
        return request;
    };
    // Reuses the ping request and changes only its type, so the ARP wait travels in timeoutMs. It
    // is held to its own limit, kMaxArpWaitMs.
    const auto arp = [&](const char* address, std::uint32_t waitMs) {
        Request request = ping(address, waitMs);
        request.type = RequestType::ArpLookup;
        return request;
    };
    // No targets are attached: RequestProblem judges one request by itself. Whether the count
    // matches the targets sent earlier is a separate check, made by the running helper.
    const auto run = [](std::uint32_t count, std::uint32_t timeoutMs, std::uint32_t gapMicros) {
        Request request;
        request.type = RequestType::SweepRun;
        request.count = count;
        request.timeoutMs = timeoutMs;
        request.gapMicros = gapMicros;
        return request;
    };
    Request targets;
    targets.type = RequestType::SweepTargets;
    // The first address is allowed, the second is multicast: one forbidden address refuses the
    // whole list.
    targets.targets = {Address("192.168.1.10"), Address("224.0.0.1")};

    // nullopt means the request may be sent. Each refused row breaks a single rule, so the
    // expected reason does not depend on the order of the checks. Limits are tried on both sides:
    // kMaxEchoTimeoutMs passes and one more is BadTimeout. Loopback is allowed for a ping but not
    // for ARP.
    const std::vector<std::tuple<std::string, Request, std::optional<RefusalReason>>> cases = {
        {"ping on the LAN", ping("192.168.1.10", 500), std::nullopt},
        {"ping loopback", ping("127.0.0.1", 500), std::nullopt},
        {"ping the longest time-out", ping("10.1.2.3", kMaxEchoTimeoutMs), std::nullopt},
        {"ping broadcast", ping("255.255.255.255", 500), RefusalReason::BadAddress},
        {"ping multicast", ping("224.0.0.1", 500), RefusalReason::BadAddress},
        {"ping reserved", ping("240.0.0.1", 500), RefusalReason::BadAddress},
        {"ping this network", ping("0.1.2.3", 500), RefusalReason::BadAddress},
        {"ping without time-out", ping("192.168.1.10", 0), RefusalReason::BadTimeout},
        {"ping too long", ping("192.168.1.10", kMaxEchoTimeoutMs + 1), RefusalReason::BadTimeout},
        {"arp on the LAN", arp("192.168.1.50", 400), std::nullopt},
        {"arp for loopback", arp("127.0.0.1", 400), RefusalReason::BadAddress},
        {"arp for broadcast", arp("255.255.255.255", 400), RefusalReason::BadAddress},
        {"arp waiting too long", arp("192.168.1.50", kMaxArpWaitMs + 1), RefusalReason::BadTimeout},
        {"targets with multicast", targets, RefusalReason::BadAddress},
        {"a /16 sweep", run(kMaxSweepTargets, 500, 0), std::nullopt},
        {"a slower sweep", run(10, 500, kMaxSweepGapMicros), std::nullopt},
        {"an empty sweep", run(0, 500, 0), RefusalReason::BadSweep},
        {"a sweep above a /16", run(kMaxSweepTargets + 1, 500, 0), RefusalReason::BadSweep},
        {"a gap above a second", run(10, 500, kMaxSweepGapMicros + 1), RefusalReason::BadSweep},
        {"a sweep without time-out", run(10, 0, 0), RefusalReason::BadTimeout},
    };
    for (const auto& [name, request, expected] : cases) EXPECT_EQ(RequestProblem(request), expected) << name;
}

}  // namespace
}  // namespace qamo::probe
