/*
 * Builds ARP requests, parses ARP replies and generates the classic BPF programs that select
 * packets for a packet socket. The builder and the parser share one set of byte offsets, counted
 * from the first ARP byte because the Ethernet header is not in the data. The reply filter makes
 * the same header checks in the kernel that ReadArpReply makes on the bytes it is given, so a
 * change to what counts as a reply belongs in both.
 */
#include "net/ArpPacket.h"

#include "net/BigEndian.h"
#include "net/SocketFilter.h"

#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <sys/socket.h>

#include <cstring>

namespace qamo {
namespace {

constexpr std::uint16_t kArpRequest = 1;
constexpr std::uint16_t kArpReply = 2;
// The fields lie back to back: sender MAC 8 to 13, sender address 14 to 17, target MAC 18 to 23,
// target address 24 to 27.
constexpr std::size_t kOperationOffset = 6;
constexpr std::size_t kSenderMacOffset = 8;
constexpr std::size_t kSenderAddressOffset = 14;
constexpr std::size_t kTargetAddressOffset = 24;

void WriteArpHeader(unsigned char* packet, std::uint16_t operation) {
    WriteBigEndian16(packet, 1);             // hardware type Ethernet
    WriteBigEndian16(packet + 2, ETH_P_IP);  // protocol type IPv4
    packet[4] = 6;
    packet[5] = 4;
    WriteBigEndian16(packet + kOperationOffset, operation);
}

}  // namespace

std::array<unsigned char, kArpPacketLength> BuildArpRequest(const unsigned char senderMac[6],
                                                            std::uint32_t senderAddress,
                                                            std::uint32_t target) {
    std::array<unsigned char, kArpPacketLength> packet{};
    WriteArpHeader(packet.data(), kArpRequest);
    std::memcpy(packet.data() + kSenderMacOffset, senderMac, 6);
    // The addresses arrive in network order, so their bytes are copied as they lie; a swap would
    // reverse them on the wire.
    std::memcpy(packet.data() + kSenderAddressOffset, &senderAddress, 4);
    // The target's hardware address stays zero: that is what we ask for.
    std::memcpy(packet.data() + kTargetAddressOffset, &target, 4);
    return packet;
}

std::optional<ArpReplyFields> ReadArpReply(const unsigned char* data, std::size_t length) {
    // The length test comes first so that no later read passes the end of data. Longer input is
    // accepted, since Ethernet pads short frames.
    if (length < kArpPacketLength || ReadBigEndian16(data) != 1 || ReadBigEndian16(data + 2) != ETH_P_IP ||
        data[4] != 6 || data[5] != 4 || ReadBigEndian16(data + kOperationOffset) != kArpReply)
        return std::nullopt;
    ArpReplyFields fields;
    std::memcpy(&fields.sender, data + kSenderAddressOffset, 4);
    std::memcpy(fields.mac.data(), data + kSenderMacOffset, 6);
    std::memcpy(&fields.target, data + kTargetAddressOffset, 4);
    return fields;
}

// A reply to another host fails test 3, falls to 4 and jumps 7 past 5, landing on 12. An inserted
// instruction changes every distance that crosses it.
std::vector<sock_filter> ArpReplyFilterProgram() {
    using namespace bpf;
    // Each test jumps to the last instruction (drop) when it fails; the
    // distances count from the next instruction.
    return {
        Statement(kLoadAbsolute16, static_cast<std::uint32_t>(SKF_AD_OFF + SKF_AD_PROTOCOL)),  // 0
        Jump(kEquals, ETH_P_ARP, 0, 10),                                                       // 1
        Statement(kLoadAbsolute8, static_cast<std::uint32_t>(SKF_AD_OFF + SKF_AD_PKTTYPE)),    // 2
        Jump(kEquals, PACKET_HOST, 1, 0),                                                      // 3
        Jump(kEquals, PACKET_BROADCAST, 0, 7),                                                 // 4
        Statement(kLoadAbsolute32, 0),                 // 5: hardware and protocol type
        Jump(kEquals, (1U << 16) | ETH_P_IP, 0, 5),    // 6
        Statement(kLoadAbsolute16, 4),                 // 7: address lengths
        Jump(kEquals, (6U << 8) | 4U, 0, 3),           // 8
        Statement(kLoadAbsolute16, kOperationOffset),  // 9
        Jump(kEquals, kArpReply, 0, 1),                // 10
        Statement(BPF_RET | BPF_K, 0xFFFF),            // 11: keep the packet
        Statement(BPF_RET | BPF_K, 0),                 // 12: drop
    };
}

// Broadcast is not accepted here: any packet type but host fails test 3 and jumps 3 past 4,
// landing on 7.
std::vector<sock_filter> IcmpToHostFilterProgram() {
    using namespace bpf;
    return {
        Statement(kLoadAbsolute16, static_cast<std::uint32_t>(SKF_AD_OFF + SKF_AD_PROTOCOL)),  // 0
        Jump(kEquals, ETH_P_IP, 0, 5),                                                         // 1
        Statement(kLoadAbsolute8, static_cast<std::uint32_t>(SKF_AD_OFF + SKF_AD_PKTTYPE)),    // 2
        Jump(kEquals, PACKET_HOST, 0, 3),                                                      // 3
        Statement(kLoadAbsolute8, 9),        // 4: the IPv4 header's protocol
        Jump(kEquals, 1, 0, 1),              // 5: ICMP
        Statement(BPF_RET | BPF_K, 0xFFFF),  // 6: keep the packet
        Statement(BPF_RET | BPF_K, 0),       // 7: drop
    };
}

bool LockArpReplyFilter(int fd) { return LockFilter(fd, ArpReplyFilterProgram()); }

}  // namespace qamo
