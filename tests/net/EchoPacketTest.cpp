/*
 * Checks the ICMP echo packet code on byte buffers built by hand, with no socket opened. The
 * builders nest: an ICMP message goes behind an IPv4 header, and an error quotes such a whole
 * packet and gets an outer header of its own. The fixture's tests pass these buffers to
 * ClassifyEchoAnswer, which judges a packet against one given request, or to ReadEchoAnswerFields,
 * which reads out of a packet the request it belongs to. Built requests are checked byte by byte
 * and by checksums that must come out as 0.
 */
#include "net/EchoPacket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <optional>
#include <vector>

namespace qamo {
namespace {

using Bytes = std::vector<unsigned char>;

// The result is in network byte order, so its bytes lie in memory as written and can be copied
// into a header unchanged.
std::uint32_t Address(const char* text) { return inet_addr(text); }

// Code and checksum stay 0, so the expected results in the tables hold without a valid ICMP
// checksum. Id and sequence go high byte first: id 0x1234 becomes 0x12, 0x34 in bytes 4 and 5.
Bytes IcmpMessage(unsigned char type, std::uint16_t id, std::uint16_t sequence) {
    Bytes icmp = {type,
                  0,
                  0,
                  0,
                  static_cast<unsigned char>(id >> 8),
                  static_cast<unsigned char>(id),
                  static_cast<unsigned char>(sequence >> 8),
                  static_cast<unsigned char>(sequence)};
    return icmp;
}

// A 20-byte IPv4 header for an ICMP packet from source to destination,
// followed by payload.
Bytes WithIpHeader(std::uint32_t source, std::uint32_t destination, const Bytes& payload) {
    Bytes packet(20, 0);
    // Version 4 and a header length of 5 words of 4 bytes, which makes the 20 bytes reserved
    // above. Total length and header checksum stay 0; the length of a packet reaches the tested
    // code as the vector's size.
    packet[0] = 0x45;
    packet[9] = 1;  // ICMP
    std::memcpy(&packet[12], &source, 4);
    std::memcpy(&packet[16], &destination, 4);
    packet.insert(packet.end(), payload.begin(), payload.end());
    return packet;
}

// An ICMP error of type from router, quoting the request from pc to target.
Bytes ErrorAbout(unsigned char type, std::uint32_t router, std::uint32_t pc, std::uint32_t target,
                 std::uint16_t id, std::uint16_t sequence) {
    // Type, code 1, then six zero bytes; the quote starts at byte 8 of the ICMP part, which is
    // byte 28 of the finished packet.
    Bytes error = {type, 1, 0, 0, 0, 0, 0, 0};
    const Bytes quoted = WithIpHeader(pc, target, IcmpMessage(8, id, sequence));
    error.insert(error.end(), quoted.begin(), quoted.end());
    // The outer header names the router as sender, while the quoted one keeps the request's own
    // direction from pc to target.
    return WithIpHeader(router, pc, error);
}

class EchoPacketTest : public ::testing::Test {
protected:
    const std::uint32_t m_pc = Address("192.168.1.20");
    const std::uint32_t m_target = Address("198.51.100.7");
    const std::uint32_t m_router = Address("192.168.1.1");
    // With both flags set a packet starts with its IP header, and the id has to match as well as
    // the sequence. Members are initialised in the order of declaration, so m_target must stay
    // above this one.
    EchoMatch m_raw{true, true, m_target, {0x1234, 0x0102}};

    EchoAnswer Classify(const Bytes& packet, std::uint32_t source, const EchoMatch& match) {
        return ClassifyEchoAnswer(packet.data(), packet.size(), source, match);
    }
};

TEST_F(EchoPacketTest, RequestIsAHeaderWithoutDataAndAValidChecksum) {
    const auto request = BuildEchoRequest({0xABCD, 0x0007});
    ASSERT_EQ(request.size(), 8u);
    EXPECT_EQ(request[0], 8);  // echo request
    EXPECT_EQ(request[1], 0);
    EXPECT_EQ(request[4], 0xAB);
    EXPECT_EQ(request[5], 0xCD);
    EXPECT_EQ(request[6], 0x00);
    EXPECT_EQ(request[7], 0x07);
    // A correct checksum makes the sum over the whole message come out as 0.
    EXPECT_EQ(InternetChecksum(request.data(), request.size()), 0);
}

TEST_F(EchoPacketTest, ChecksumOfOddLengthPadsWithZero) {
    // The odd last byte counts as the high half of a word: 0x0102 + 0x0300 = 0x0402. The
    // complement is computed as an int, so the cast is needed to cut it to the 16-bit 0xFBFD.
    const unsigned char data[] = {0x01, 0x02, 0x03};
    EXPECT_EQ(InternetChecksum(data, sizeof data), static_cast<std::uint16_t>(~0x0402));
}

TEST_F(EchoPacketTest, RawSocketMessages) {
    struct Case {
        const char* what;
        Bytes packet;
        std::uint32_t source;
        EchoAnswer expected;
    };
    // A reply must come from the target itself. An error comes from the router instead, so what
    // ties it to the request is the quote: its destination, id and sequence. The row "truncated"
    // has 12 bytes, fewer than an IPv4 header needs.
    const Case cases[] = {
        {"our reply", WithIpHeader(m_target, m_pc, IcmpMessage(0, 0x1234, 0x0102)), m_target,
         EchoAnswer::Reply},
        {"reply of an earlier request", WithIpHeader(m_target, m_pc, IcmpMessage(0, 0x1234, 0x0101)),
         m_target, EchoAnswer::NotOurs},
        {"reply to another program", WithIpHeader(m_target, m_pc, IcmpMessage(0, 0x9999, 0x0102)), m_target,
         EchoAnswer::NotOurs},
        {"reply from another host", WithIpHeader(m_router, m_pc, IcmpMessage(0, 0x1234, 0x0102)), m_router,
         EchoAnswer::NotOurs},
        {"our own request seen on loopback", WithIpHeader(m_pc, m_target, IcmpMessage(8, 0x1234, 0x0102)),
         m_pc, EchoAnswer::NotOurs},
        {"destination unreachable about our request", ErrorAbout(3, m_router, m_pc, m_target, 0x1234, 0x0102),
         m_router, EchoAnswer::Error},
        {"time exceeded about our request", ErrorAbout(11, m_router, m_pc, m_target, 0x1234, 0x0102),
         m_router, EchoAnswer::Error},
        {"unreachable about another program's request",
         ErrorAbout(3, m_router, m_pc, m_target, 0x9999, 0x0102), m_router, EchoAnswer::NotOurs},
        {"unreachable about a request to another address",
         ErrorAbout(3, m_router, m_pc, Address("198.51.100.8"), 0x1234, 0x0102), m_router,
         EchoAnswer::NotOurs},
        {"redirect is no answer", ErrorAbout(5, m_router, m_pc, m_target, 0x1234, 0x0102), m_router,
         EchoAnswer::NotOurs},
        {"truncated", Bytes(12, 0x45), m_target, EchoAnswer::NotOurs},
        {"empty", Bytes{}, m_target, EchoAnswer::NotOurs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Classify(c.packet, c.source, m_raw), c.expected);
    }
}

TEST_F(EchoPacketTest, TruncatedQuoteInAnErrorIsNotOurs) {
    Bytes error = ErrorAbout(3, m_router, m_pc, m_target, 0x1234, 0x0102);
    // The whole packet has 20 + 8 + 20 + 8 = 56 bytes. The 52 that remain still hold the quoted
    // type, code and checksum, but no longer the id and sequence that would tell whose request it
    // was.
    error.resize(error.size() - 4);  // the quoted echo header cut short
    EXPECT_EQ(Classify(error, m_router, m_raw), EchoAnswer::NotOurs);
}

TEST_F(EchoPacketTest, DatagramSocketMessagesCarryNoIpHeaderAndTheKernelsId) {
    // The kernel replaced our id with its own; only the sequence tells.
    const EchoMatch datagram{false, false, m_target, {0x1234, 0x0102}};
    EXPECT_EQ(Classify(IcmpMessage(0, 0x7777, 0x0102), m_target, datagram), EchoAnswer::Reply);
    EXPECT_EQ(Classify(IcmpMessage(0, 0x7777, 0x0103), m_target, datagram), EchoAnswer::NotOurs);
    // The sender still counts without an id to compare: the right sequence from the router is
    // refused.
    EXPECT_EQ(Classify(IcmpMessage(0, 0x7777, 0x0102), m_router, datagram), EchoAnswer::NotOurs);
}

TEST_F(EchoPacketTest, AnswerFieldsNameTheRequestAnAnswerBelongsTo) {
    struct Case {
        const char* what;
        Bytes packet;
        std::uint32_t source;
        bool withIpHeader;
        // In rows without a kind the target, id and sequence below are mere fillers, since the
        // loop skips them.
        std::optional<EchoAnswer> kind;  // none: not an answer at all
        std::uint32_t target;
        std::uint16_t id, sequence;
    };
    Bytes truncated = ErrorAbout(3, m_router, m_pc, m_target, 0x1234, 0x0102);
    truncated.resize(truncated.size() - 4);
    // No expected request is passed in here, so even an answer to someone else's id would be read
    // out. The target of a reply is its sender; that of an error is the quoted destination, not
    // the router that sent it.
    const Case cases[] = {
        {"raw reply", WithIpHeader(m_target, m_pc, IcmpMessage(0, 0x1234, 0x0102)), m_target, true,
         EchoAnswer::Reply, m_target, 0x1234, 0x0102},
        {"raw unreachable", ErrorAbout(3, m_router, m_pc, m_target, 0x1234, 0x0105), m_router, true,
         EchoAnswer::Error, m_target, 0x1234, 0x0105},
        {"time exceeded", ErrorAbout(11, m_router, m_pc, m_target, 0x1234, 7), m_router, true,
         EchoAnswer::Error, m_target, 0x1234, 7},
        {"parameter problem", ErrorAbout(12, m_router, m_pc, m_target, 0x1234, 8), m_router, true,
         EchoAnswer::Error, m_target, 0x1234, 8},
        {"redirect", ErrorAbout(5, m_router, m_pc, m_target, 0x1234, 9), m_router, true, std::nullopt, 0, 0,
         0},
        {"someone's echo request", WithIpHeader(m_target, m_pc, IcmpMessage(8, 1, 2)), m_target, true,
         std::nullopt, 0, 0, 0},
        {"truncated quote", truncated, m_router, true, std::nullopt, 0, 0, 0},
        {"datagram reply", IcmpMessage(0, 0x7777, 0x0102), m_target, false, EchoAnswer::Reply, m_target,
         0x7777, 0x0102},
        {"short", Bytes{0, 0, 0}, m_target, false, std::nullopt, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto fields = ReadEchoAnswerFields(c.packet.data(), c.packet.size(), c.source, c.withIpHeader);
        // Both sides must agree on having a value before either is dereferenced below. A mismatch
        // ends the whole test, so later rows do not run.
        ASSERT_EQ(fields.has_value(), c.kind.has_value()) << c.what;
        if (!fields) continue;
        EXPECT_EQ(fields->kind, *c.kind) << c.what;
        EXPECT_EQ(fields->target, c.target) << c.what;
        EXPECT_EQ(fields->identity.id, c.id) << c.what;
        EXPECT_EQ(fields->identity.sequence, c.sequence) << c.what;
    }
}

}  // namespace
}  // namespace qamo

namespace qamo {
namespace {

TEST(EchoPacket, TheFramedEchoRequestCarriesAValidIpv4Header) {
    const std::uint32_t pc = inet_addr("192.168.1.20");
    const std::uint32_t host = inet_addr("192.168.1.10");
    const auto packet = BuildIpv4EchoRequest(pc, host, {0x1234, 0xBEEF}, 7);
    EXPECT_EQ(packet[0], 0x45);
    // The total length fills bytes 2 and 3, high byte first; 20 bytes of header and 8 of ICMP make
    // 28, which fits into the low byte.
    EXPECT_EQ(packet[3], kIpv4EchoLength);
    EXPECT_EQ(packet[9], 1) << "ICMP";
    EXPECT_EQ(InternetChecksum(packet.data(), kIpv4HeaderLength), 0) << "header checksum";
    // The two checksums cover separate parts: the IPv4 one only its header, the ICMP one only the
    // message behind it. Each therefore has to come out as 0 over its own range.
    EXPECT_EQ(InternetChecksum(packet.data() + kIpv4HeaderLength, kEchoHeaderLength), 0) << "ICMP checksum";
    std::uint32_t source = 0;
    std::uint32_t destination = 0;
    std::memcpy(&source, packet.data() + 12, 4);
    std::memcpy(&destination, packet.data() + 16, 4);
    EXPECT_EQ(source, pc);
    EXPECT_EQ(destination, host);
    // The ICMP part is the request the kernel's socket would send.
    const auto plain = BuildEchoRequest({0x1234, 0xBEEF});
    // This covers all 8 bytes, the checksum included, so framing must not alter the message.
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), packet.begin() + kIpv4HeaderLength));
}

}  // namespace
}  // namespace qamo
