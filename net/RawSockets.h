// The raw sockets of a process that may not open them later. The probe helper
// (qamo-ip-probe) opens them once, before it drops its capabilities
// (net/ProcessPrivileges.h), and keeps them for its whole life;
// OpenEchoSocket (net/EchoSocket_linux.h) and the ARP request (net/ArpRequest.h)
// then hand out duplicates of them. A process that kept none (the tests and
// benchmarks, as root) opens fresh sockets instead.
//
// A kept socket is shared by every user in the process and receives every
// matching packet of the host, also between requests: its users match replies
// by identifier, sequence and sender and discard what was queued before their
// request.
#pragma once

#include "net/UniqueFd.h"

#include <mutex>

namespace qamo {

// Opens the raw ICMP socket and the ARP packet socket, each if this process
// may; keeps what it got. Call once, before dropping the capabilities.
void KeepRawSockets();

// A duplicate of the kept raw ICMP socket (filtered to echo replies and the
// ICMP errors), or an invalid descriptor when none was kept.
UniqueFd DuplicateKeptIcmpSocket();

// A duplicate of the kept ARP packet socket (SOCK_DGRAM, ETH_P_ARP, not bound
// to an interface) for one request and its reply. All duplicates share one
// receive queue, so two look-ups at once would read, and discard, each
// other's replies (the parallel searches look up many MACs at once): the
// lease holds a process-wide lock for its life, and ARP requests on the kept
// socket go out one after the other. Invalid, holding no lock, when none was
// kept.
struct KeptArpSocketLease {
    std::unique_lock<std::mutex> lock;
    UniqueFd fd;
};
KeptArpSocketLease LeaseKeptArpSocket();

// A second kept ARP packet socket and a second raw ICMP socket (filtered as
// above), for the sweep engine alone: it may bind the packet socket to the
// interface a sweep goes out on, attach filters and set IP_RECVERR (none of
// which needs a capability), which would disturb the single requests on the
// first ones. A duplicate shares the socket, so such settings hold for every
// duplicate.
UniqueFd DuplicateKeptSweepArpSocket();
// A packet socket of IPv4 frames with the locked ICMP filter of
// net/ArpPacket.h, for the answers to the sweep's echo frames.
UniqueFd DuplicateKeptSweepIpSocket();
UniqueFd DuplicateKeptSweepIcmpSocket();

// A duplicate of the kept listening socket of the watch: a packet socket
// (SOCK_DGRAM) opened for no protocol, so it receives nothing until it is
// bound, with the locked filter of net/AnnouncementFrame.h (ARP and DHCP
// only). Invalid when none was kept.
UniqueFd DuplicateKeptListenSocket();

// Opens a listening socket as above; invalid without CAP_NET_RAW or when the
// filter could not be locked.
UniqueFd OpenListenPacketSocket();

// Opens a raw ICMP socket with the filter above; invalid without CAP_NET_RAW.
UniqueFd OpenRawIcmpSocket();

// Opens an ARP packet socket as above; invalid without CAP_NET_RAW.
UniqueFd OpenArpPacketSocket();
// Opens an IPv4 packet socket with the locked ICMP filter; invalid without
// CAP_NET_RAW.
UniqueFd OpenIcmpPacketSocket();

// Reads and discards everything queued on fd without waiting.
void DiscardQueuedPackets(int fd);

}  // namespace qamo
