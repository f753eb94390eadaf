// The ARP packets of the sweep, and whose ICMP errors may end a request.
#include "net/ArpPacket.h"
#include "net/IcmpErrorSender.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>

#include <cstring>

namespace qamo {
namespace {

std::uint32_t Address(const char* text) { return inet_addr(text); }

TEST(ArpPacket, ARequestIsReadBackOnlyWhenTurnedIntoAReply) {
    const unsigned char mac[6] = {0x02, 0x10, 0x00, 0x00, 0x00, 0x20};
    auto packet = BuildArpRequest(mac, Address("192.168.1.20"), Address("192.168.1.10"));
    const unsigned char header[8] = {0x00, 0x01, 0x08, 0x00, 6, 4, 0x00, 0x01};
    EXPECT_EQ(std::memcmp(packet.data(), header, 8), 0);
    EXPECT_EQ(std::memcmp(packet.data() + 8, mac, 6), 0);
    // A request is no reply.
    EXPECT_FALSE(ReadArpReply(packet.data(), packet.size()));

    // The answer of 192.168.1.10 (02:3A:7D:00:00:30).
    const unsigned char answerMac[6] = {0x02, 0x3a, 0x7d, 0x00, 0x00, 0x30};
    packet[7] = 2;
    std::memcpy(packet.data() + 8, answerMac, 6);
    const std::uint32_t answering = Address("192.168.1.10");
    std::memcpy(packet.data() + 14, &answering, 4);
    // It answers the asker, 192.168.1.20.
    std::memcpy(packet.data() + 18, mac, 6);
    const std::uint32_t asker = Address("192.168.1.20");
    std::memcpy(packet.data() + 24, &asker, 4);
    const auto reply = ReadArpReply(packet.data(), packet.size());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->sender, answering);
    EXPECT_EQ(reply->target, asker);
    EXPECT_EQ(std::memcmp(reply->mac.data(), answerMac, 6), 0);

    // Cut short, another hardware type, another address length: nothing.
    EXPECT_FALSE(ReadArpReply(packet.data(), packet.size() - 1));
    auto other = packet;
    other[1] = 6;
    EXPECT_FALSE(ReadArpReply(other.data(), other.size()));
    other = packet;
    other[5] = 16;
    EXPECT_FALSE(ReadArpReply(other.data(), other.size()));
}

TEST(ArpPacket, TheFilterEndsInKeepOrDropAndItsJumpsStayInside) {
    const auto program = ArpReplyFilterProgram();
    ASSERT_FALSE(program.empty());
    for (std::size_t i = 0; i < program.size(); ++i) {
        const sock_filter& step = program[i];
        if (BPF_CLASS(step.code) == BPF_JMP) {
            EXPECT_LT(i + 1 + step.jt, program.size()) << i;
            EXPECT_LT(i + 1 + step.jf, program.size()) << i;
            // Every failed test drops the packet, or asks the same field
            // once more (the packet type: this host or broadcast).
            const sock_filter& failed = program[i + 1 + step.jf];
            const bool drops = failed.code == (BPF_RET | BPF_K) && failed.k == 0;
            EXPECT_TRUE(drops || BPF_CLASS(failed.code) == BPF_JMP) << i;
        }
    }
    EXPECT_EQ(program.back().code, BPF_RET | BPF_K);
    EXPECT_EQ(program.back().k, 0u);
}

TEST(IcmpErrorSender, OnlyTheTargetItsGatewayAndThisPcMayEndARequest) {
    IcmpErrorSenders onLink;
    onLink.target = Address("192.168.1.10");
    onLink.ownAddresses = {Address("192.168.1.20"), Address("10.77.0.5")};
    IcmpErrorSenders beyond = onLink;
    beyond.target = Address("203.0.113.10");
    beyond.gateway = Address("192.168.1.1");

    const struct {
        const char* sender;
        bool onLinkAllowed;
        bool beyondAllowed;
    } cases[] = {
        {"192.168.1.10", true, false},   // the on-link target itself
        {"203.0.113.10", false, true},   // the distant target itself
        {"192.168.1.1", false, true},    // the route's gateway, only for what lies beyond it
        {"192.168.1.20", true, true},    // this PC's own stack
        {"10.77.0.5", true, true},       // ... on any of its addresses
        {"127.0.0.1", true, true},       // loopback
        {"192.168.1.81", false, false},  // a third host on the LAN
        {"192.168.1.254", false, false}, {"0.0.0.0", false, false},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(IcmpErrorSenderAllowed(Address(example.sender), onLink), example.onLinkAllowed)
            << example.sender;
        EXPECT_EQ(IcmpErrorSenderAllowed(Address(example.sender), beyond), example.beyondAllowed)
            << example.sender;
    }
}

TEST(IcmpErrorSender, OnlyThisPcsOwnHostUnreachableMeansNoArpAnswer) {
    const std::vector<std::uint32_t> own = {Address("192.168.1.20"), Address("10.77.0.5")};
    const struct {
        const char* sender;
        std::uint8_t type;
        std::uint8_t code;
        bool silence;
    } cases[] = {
        {"192.168.1.20", 3, 1, true},    // this PC's stack: its ARP got no answer
        {"10.77.0.5", 3, 1, true},       // ... on any of its addresses
        {"127.0.0.1", 3, 1, true},       // loopback
        {"192.168.1.10", 3, 1, false},   // the target itself says so: an error, someone is there
        {"192.168.1.1", 3, 1, false},    // a gateway: the network behind it is in use
        {"192.168.1.20", 3, 0, false},   // net unreachable: a route problem, not silence
        {"192.168.1.20", 3, 3, false},   // port unreachable (a local reject rule)
        {"192.168.1.20", 3, 13, false},  // administratively prohibited
        {"192.168.1.20", 11, 1, false},  // time exceeded, code 1
    };
    for (const auto& example : cases) {
        EXPECT_EQ(IsOwnNeighbourFailure(Address(example.sender), example.type, example.code, own),
                  example.silence)
            << example.sender << " type " << int(example.type) << " code " << int(example.code);
    }
}

// Runs the filter as the kernel would on a SOCK_DGRAM packet socket: the
// opcodes it uses, the frame's protocol and packet type as ancillary data.
std::uint32_t RunFilter(const std::vector<sock_filter>& program, const unsigned char* packet,
                        std::size_t length, std::uint16_t protocol, std::uint8_t packetType) {
    std::uint32_t accumulator = 0;
    for (std::size_t pc = 0; pc < program.size(); ++pc) {
        const sock_filter& op = program[pc];
        const auto load = [&](std::size_t bytes) -> bool {
            if (op.k == static_cast<std::uint32_t>(SKF_AD_OFF + SKF_AD_PROTOCOL)) {
                accumulator = protocol;
            } else if (op.k == static_cast<std::uint32_t>(SKF_AD_OFF + SKF_AD_PKTTYPE)) {
                accumulator = packetType;
            } else {
                if (op.k + bytes > length) return false;
                accumulator = 0;
                for (std::size_t i = 0; i < bytes; ++i) accumulator = (accumulator << 8) | packet[op.k + i];
            }
            return true;
        };
        switch (op.code) {
        case BPF_LD | BPF_H | BPF_ABS:
            if (!load(2)) return 0;
            break;
        case BPF_LD | BPF_B | BPF_ABS:
            if (!load(1)) return 0;
            break;
        case BPF_LD | BPF_W | BPF_ABS:
            if (!load(4)) return 0;
            break;
        case BPF_JMP | BPF_JEQ | BPF_K:
            pc += accumulator == op.k ? op.jt : op.jf;
            break;
        case BPF_RET | BPF_K:
            return op.k;
        default:
            ADD_FAILURE() << "opcode " << op.code;
            return 0;
        }
    }
    ADD_FAILURE() << "ran off the end";
    return 0;
}

TEST(ArpPacket, TheFilterKeepsRepliesToThisPcOrBroadcastAndNothingElse) {
    const unsigned char mac[6] = {0x02, 0x10, 0x00, 0x00, 0x00, 0x20};
    const auto request = BuildArpRequest(mac, Address("192.168.1.20"), Address("192.168.1.10"));
    auto reply = request;
    reply[7] = 2;
    const auto program = ArpReplyFilterProgram();
    struct Case {
        const char* name;
        const unsigned char* packet;
        std::uint16_t protocol;
        std::uint8_t packetType;
        bool kept;
    };
    const Case cases[] = {
        {"reply to this host", reply.data(), ETH_P_ARP, PACKET_HOST, true},
        {"reply to broadcast", reply.data(), ETH_P_ARP, PACKET_BROADCAST, true},
        {"reply to another host", reply.data(), ETH_P_ARP, PACKET_OTHERHOST, false},
        {"reply to multicast", reply.data(), ETH_P_ARP, PACKET_MULTICAST, false},
        {"our own outgoing frame", reply.data(), ETH_P_ARP, PACKET_OUTGOING, false},
        {"a request to broadcast", request.data(), ETH_P_ARP, PACKET_BROADCAST, false},
        {"not ARP", reply.data(), ETH_P_IP, PACKET_HOST, false},
    };
    for (const Case& test : cases)
        EXPECT_EQ(RunFilter(program, test.packet, kArpPacketLength, test.protocol, test.packetType) != 0,
                  test.kept)
            << test.name;
}

TEST(ArpPacket, TheIcmpFilterKeepsIcmpToThisPcOnly) {
    unsigned char icmp[28] = {0x45};
    icmp[9] = 1;
    unsigned char udp[28] = {0x45};
    udp[9] = 17;
    const auto program = IcmpToHostFilterProgram();
    EXPECT_NE(RunFilter(program, icmp, sizeof icmp, ETH_P_IP, PACKET_HOST), 0U);
    EXPECT_EQ(RunFilter(program, icmp, sizeof icmp, ETH_P_IP, PACKET_BROADCAST), 0U);
    EXPECT_EQ(RunFilter(program, icmp, sizeof icmp, ETH_P_IP, PACKET_OTHERHOST), 0U);
    EXPECT_EQ(RunFilter(program, icmp, sizeof icmp, ETH_P_IP, PACKET_OUTGOING), 0U);
    EXPECT_EQ(RunFilter(program, udp, sizeof udp, ETH_P_IP, PACKET_HOST), 0U);
    EXPECT_EQ(RunFilter(program, icmp, sizeof icmp, ETH_P_ARP, PACKET_HOST), 0U);
}

}  // namespace
}  // namespace qamo
