// ARP packets for Ethernet and IPv4 as the sweep sends and reads them on a
// packet socket (SOCK_DGRAM: the packet starts after the Ethernet header),
// and the socket filter that lets only ARP replies addressed to this PC
// through. Kept apart from the sockets so that it is tested without a
// network.
#pragma once

#include <linux/filter.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qamo {

inline constexpr std::size_t kArpPacketLength = 28;

// "Who has target? Tell senderAddress (senderMac)". Addresses in network order.
std::array<unsigned char, kArpPacketLength> BuildArpRequest(const unsigned char senderMac[6],
                                                            std::uint32_t senderAddress,
                                                            std::uint32_t target);

struct ArpReplyFields {
    std::uint32_t sender = 0;  // the answering address, network order
    std::array<unsigned char, 6> mac{};
    std::uint32_t target = 0;  // the address it answers to (the asker's), network order
};

// The sender of an Ethernet/IPv4 ARP reply; nothing for anything else.
std::optional<ArpReplyFields> ReadArpReply(const unsigned char* data, std::size_t length);

// A classic BPF program for a SOCK_DGRAM packet socket: keeps a packet only
// when it is ARP (the frame's protocol), an Ethernet/IPv4 reply, and was sent
// to this host's own MAC (packet type "host": not another
// host's frame seen in promiscuous mode, not our own outgoing one), or to
// the broadcast address (some devices answer so; the reader still checks
// that the reply answers our request). It does
// not depend on the interface, so it may be attached and locked once for the
// socket's whole life: whatever the socket is bound to later, it reads
// nothing else.
std::vector<sock_filter> ArpReplyFilterProgram();

// A classic BPF program for a SOCK_DGRAM packet socket of IPv4 frames: keeps
// only ICMP packets sent to this host (packet type "host"). The sweep reads
// the answers to the echo requests it sent as frames there, before the
// host's firewall: a stateful one never saw those requests and would drop
// the replies as invalid.
std::vector<sock_filter> IcmpToHostFilterProgram();

// Attaches that filter to fd and locks it (LockFilter, net/SocketFilter.h).
bool LockArpReplyFilter(int fd);

}  // namespace qamo
