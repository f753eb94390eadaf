// The packets that ask a LAN host for its own name: the NetBIOS node status
// request and response, the multicast-DNS reverse query and its answer, and
// the wire-form names both carry. The answers are built here by hand, byte
// by byte, as a responder would send them.
#include "net/DnsWireName.h"
#include "net/MdnsReverseQuery.h"
#include "net/NetbiosNodeStatus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace qamo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A message written field by field.
class Message {
public:
    Message& U8(unsigned value) {
        m_bytes.push_back(static_cast<std::uint8_t>(value));
        return *this;
    }
    Message& U16(unsigned value) { return U8(value >> 8).U8(value & 0xFF); }
    Message& U32(unsigned value) { return U16(value >> 16).U16(value & 0xFFFF); }
    Message& Text(const std::string& text) {
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return *this;
    }
    // A name of plain labels ("a.b"), ended by the root label.
    Message& Name(std::initializer_list<std::string> labels) {
        for (const std::string& label : labels) U8(static_cast<unsigned>(label.size())).Text(label);
        return U8(0);
    }
    Message& Pointer(unsigned offset) { return U16(0xC000 | offset); }
    Message& Header(unsigned id, unsigned flags, unsigned questions, unsigned answers) {
        return U16(id).U16(flags).U16(questions).U16(answers).U16(0).U16(0);
    }
    std::size_t Size() const { return m_bytes.size(); }
    const Bytes& Get() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// ------------------------------------------------------------------ names

TEST(DnsWireName, ReadsLabelsAndPointersAndRefusesWhatBreaksTheRules) {
    // 12 bytes of header stand-in, then "host.local" at 12, then a name
    // "pc" + pointer to 17 ("local") at 24.
    Message message;
    message.Header(0, 0, 0, 0).Name({"host", "local"});
    const std::size_t second = message.Size();
    message.U8(2).Text("pc").Pointer(17);
    const Bytes& bytes = message.Get();

    const auto first = ReadDnsWireName(bytes, 12);
    ASSERT_TRUE(first);
    EXPECT_EQ(JoinDnsLabels(first->labels), "host.local");
    EXPECT_EQ(first->end, 24u);
    const auto compressed = ReadDnsWireName(bytes, second);
    ASSERT_TRUE(compressed);
    EXPECT_EQ(JoinDnsLabels(compressed->labels), "pc.local");
    EXPECT_EQ(compressed->end, bytes.size());  // after the pointer, not after where it led

    struct Case {
        const char* what;
        Bytes packet;
        std::size_t offset;
    };
    const Bytes longLabel = [] {
        Message m;
        m.U8(64).Text(std::string(64, 'x')).U8(0);
        return m.Get();
    }();
    const Bytes tooLong = [] {
        Message m;
        for (int i = 0; i < 5; ++i) m.U8(60).Text(std::string(60, 'x'));  // 305 bytes
        m.U8(0);
        return m.Get();
    }();
    const Case refused[] = {
        {"offset beyond the packet", {0}, 1},
        {"label runs out", {5, 'a', 'b'}, 0},
        {"no root label", {1, 'a'}, 0},
        {"pointer to itself", {0xC0, 0x00}, 0},
        {"pointer forward", {0xC0, 0x02, 0}, 0},
        {"pointer cut", {0xC0}, 0},
        // "a" then a pointer back to its own start: a loop through a label.
        {"loop through a label", {0, 1, 'a', 0xC0, 0x01}, 1},
        {"reserved label kind 01", {0x40, 0}, 0},
        {"reserved label kind 10", {0x80, 0}, 0},
        {"label longer than 63", longLabel, 0},
        {"name longer than 255", tooLong, 0},
    };
    for (const Case& c : refused) EXPECT_FALSE(ReadDnsWireName(c.packet, c.offset)) << c.what;
}

TEST(DnsWireName, WritesPlainLabels) {
    Bytes packet;
    ASSERT_TRUE(AppendDnsWireName(packet, "4.3.2.1.in-addr.arpa"));
    EXPECT_EQ(packet, (Message().Name({"4", "3", "2", "1", "in-addr", "arpa"}).Get()));
    for (const std::string& bad :
         {std::string(), std::string("a..b"), std::string("a."), std::string(64, 'x')}) {
        Bytes untouched;
        EXPECT_FALSE(AppendDnsWireName(untouched, bad)) << bad;
        EXPECT_TRUE(untouched.empty());
    }
}

// ------------------------------------------------------------------ NetBIOS

TEST(NetbiosNodeStatus, RequestAsksForStar) {
    const Bytes request = BuildNodeStatusRequest(0xBEEF);
    Message expected;
    expected.Header(0xBEEF, 0x0000, 1, 0).U8(32).Text("CK" + std::string(30, 'A')).U8(0).U16(0x21).U16(1);
    EXPECT_EQ(request, expected.Get());
}

struct NbName {
    std::string name;  // padded to 15 with blanks
    unsigned suffix;
    bool group;
};

// A node status response with names, its count and data length as given
// (0: the true ones).
Bytes NodeStatusResponse(unsigned id, const std::vector<NbName>& names, unsigned flags = 0x8400,
                         int countDelta = 0, int lengthDelta = 0) {
    Message message;
    message.Header(id, flags, 0, 1).U8(32).Text("CK" + std::string(30, 'A')).U8(0);
    message.U16(0x21).U16(1).U32(0);
    const unsigned length = static_cast<unsigned>(1 + names.size() * 18 + 46);
    message.U16(static_cast<unsigned>(static_cast<int>(length) + lengthDelta));
    message.U8(static_cast<unsigned>(static_cast<int>(names.size()) + countDelta));
    for (const NbName& name : names) {
        std::string padded = name.name;
        padded.resize(15, ' ');
        message.Text(padded).U8(name.suffix).U16(name.group ? 0x8400 : 0x0400);
    }
    for (int i = 0; i < 46; ++i) message.U8(0);  // unit id (MAC) and statistics
    return message.Get();
}

TEST(NetbiosNodeStatus, TakesTheUniqueWorkstationNameElseTheServerName) {
    const std::vector<NbName> windowsPc = {
        {"ARBEITSGRUPPE", 0x00, true}, {"LAGER-PC", 0x20, false}, {"LAGER-PC", 0x00, false}};
    const Bytes full = NodeStatusResponse(7, windowsPc);
    struct Case {
        const char* what;
        Bytes response;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"Windows PC", NodeStatusResponse(7, windowsPc), "LAGER-PC"},
        {"server name only", NodeStatusResponse(7, {{"ARBEITSGRUPPE", 0x00, true}, {"NAS", 0x20, false}}),
         "NAS"},
        {"15 characters", NodeStatusResponse(7, {{"ABCDEFGHIJKLMNO", 0x00, false}}), "ABCDEFGHIJKLMNO"},
        {"blank name skipped", NodeStatusResponse(7, {{"", 0x00, false}, {"DRUCKER", 0x20, false}}),
         "DRUCKER"},
        {"group names only", NodeStatusResponse(7, {{"ARBEITSGRUPPE", 0x00, true}}), std::nullopt},
        {"other suffixes only", NodeStatusResponse(7, {{"PC", 0x03, false}, {"PC", 0x1B, false}}),
         std::nullopt},
        {"no names", NodeStatusResponse(7, {}), std::nullopt},
        {"another transaction", NodeStatusResponse(8, windowsPc), std::nullopt},
        {"a request, not a response", NodeStatusResponse(7, windowsPc, 0x0000), std::nullopt},
        {"an error code", NodeStatusResponse(7, windowsPc, 0x8403), std::nullopt},
        {"count beyond the data", NodeStatusResponse(7, windowsPc, 0x8400, 3), std::nullopt},
        {"data beyond the packet", NodeStatusResponse(7, windowsPc, 0x8400, 0, 1), std::nullopt},
        {"header only", Bytes(full.begin(), full.begin() + 12), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseNodeStatusResponse(c.response, 7), c.name) << c.what;

    // Our own request echoed back is no answer.
    EXPECT_FALSE(ParseNodeStatusResponse(BuildNodeStatusRequest(7), 7));
}

// ------------------------------------------------------------------ mDNS

constexpr std::array<std::uint8_t, 4> kHost = {192, 168, 1, 91};

TEST(MdnsReverseQuery, AsksForThePtrOfTheReverseNameWithUnicastResponse) {
    EXPECT_EQ(ReverseLookupName(kHost), "91.1.168.192.in-addr.arpa");
    Message expected;
    expected.Header(0x1234, 0x0000, 1, 0)
        .Name({"91", "1", "168", "192", "in-addr", "arpa"})
        .U16(12)
        .U16(0x8001);
    EXPECT_EQ(BuildMdnsReverseQuery(0x1234, kHost), expected.Get());
}

// The usual answer: the question repeated, then the PTR record whose owner
// points back at the question's name.
Bytes PtrAnswer(unsigned id, std::initializer_list<std::string> target, unsigned flags = 0x8400,
                unsigned recordClass = 0x8001) {
    Message message;
    message.Header(id, flags, 1, 1).Name({"91", "1", "168", "192", "in-addr", "arpa"}).U16(12).U16(1);
    message.Pointer(12).U16(12).U16(recordClass).U32(120);
    Message data;
    data.Name(target);
    message.U16(static_cast<unsigned>(data.Size()));
    for (const std::uint8_t byte : data.Get()) message.U8(byte);
    return message.Get();
}

TEST(MdnsReverseQuery, ReadsTheNameFromThePtrAnswer) {
    struct Case {
        const char* what;
        Bytes response;
        std::optional<std::string> name;
    };
    // No question; an A record first, then the PTR with a full owner name
    // in other letter case; its target compressed against the owner.
    Message mixed;
    mixed.Header(0, 0x8400, 0, 2)
        .Name({"drucker", "local"})
        .U16(1)
        .U16(0x8001)
        .U32(120)
        .U16(4)
        .U32(0xC0A8015B);
    mixed.Name({"91", "1", "168", "192", "IN-ADDR", "ARPA"}).U16(12).U16(1).U32(120).U16(2).Pointer(12);
    // A PTR for another address only.
    Message other;
    other.Header(0x1234, 0x8400, 0, 1).Name({"92", "1", "168", "192", "in-addr", "arpa"});
    other.U16(12).U16(1).U32(120).U16(9).Name({"nas", "local"});
    // The target's pointer leads outside its record (forward, past the end).
    Bytes outside = PtrAnswer(0x1234, {"drucker", "local"});
    outside.resize(outside.size() - 15);
    Message pointerOut;
    pointerOut.Header(0x1234, 0x8400, 1, 1).Name({"91", "1", "168", "192", "in-addr", "arpa"}).U16(12).U16(1);
    pointerOut.Pointer(12).U16(12).U16(1).U32(120).U16(1).Pointer(12);  // 2 bytes in a 1-byte record

    const Case cases[] = {
        {"plain answer", PtrAnswer(0x1234, {"drucker-halle", "local"}), "drucker-halle.local"},
        {"id 0 as on the group", PtrAnswer(0, {"drucker-halle", "local"}), "drucker-halle.local"},
        {"class without cache-flush bit", PtrAnswer(0x1234, {"pc", "local"}, 0x8400, 1), "pc.local"},
        {"A record first, owner in capitals", mixed.Get(), "drucker.local"},
        {"another transaction", PtrAnswer(0x4321, {"pc", "local"}), std::nullopt},
        {"a query, not a response", PtrAnswer(0x1234, {"pc", "local"}, 0x0000), std::nullopt},
        {"an error code", PtrAnswer(0x1234, {"pc", "local"}, 0x8403), std::nullopt},
        {"another opcode", PtrAnswer(0x1234, {"pc", "local"}, 0x8400 | 0x2000), std::nullopt},
        {"another class", PtrAnswer(0x1234, {"pc", "local"}, 0x8400, 3), std::nullopt},
        {"PTR of another address", other.Get(), std::nullopt},
        {"cut short", outside, std::nullopt},
        {"target beyond its record", pointerOut.Get(), std::nullopt},
        {"our own query", BuildMdnsReverseQuery(0x1234, kHost), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseMdnsReverseResponse(c.response, 0x1234, kHost), c.name) << c.what;
}

}  // namespace
}  // namespace qamo
