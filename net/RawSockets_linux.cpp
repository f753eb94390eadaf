#include "net/RawSockets.h"

#include "net/AnnouncementFrame.h"
#include "net/ArpPacket.h"
#include "net/SocketFilter.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/icmp.h>
#include <linux/if_ether.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace qamo {
namespace {

struct KeptSockets {
    UniqueFd icmp;
    UniqueFd arp;
    std::mutex arpUse;  // one ARP request and its reply at a time
    UniqueFd sweepArp;
    UniqueFd sweepIcmp;
    UniqueFd sweepIp;
    UniqueFd listen;
};

// Filled once by KeepRawSockets before any other thread exists; only read
// afterwards.
KeptSockets& Kept() {
    static KeptSockets kept;
    return kept;
}

UniqueFd Duplicate(const UniqueFd& fd) {
    if (!fd) return {};
    return UniqueFd(::fcntl(fd.Get(), F_DUPFD_CLOEXEC, 3));
}

}  // namespace

UniqueFd OpenRawIcmpSocket() {
    // Fails with EPERM without CAP_NET_RAW.
    UniqueFd fd(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP));
    if (fd) {
        // A raw ICMP socket sees every ICMP message the host receives; let
        // through only the types that can answer an echo request.
        icmp_filter filter{};
        filter.data = ~((1U << ICMP_ECHOREPLY) | (1U << ICMP_DEST_UNREACH) | (1U << ICMP_TIME_EXCEEDED) |
                        (1U << ICMP_PARAMETERPROB));
        // Without the filter the reply is still found, only among more messages.
        (void)setsockopt(fd.Get(), SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
    }
    return fd;
}

UniqueFd OpenArpPacketSocket() {
    // Not bound: one socket serves every interface; the request names its
    // interface when it is sent, and replies are told apart by theirs.
    return UniqueFd(::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_ARP)));
}

UniqueFd OpenIcmpPacketSocket() {
    UniqueFd fd(::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_IP)));
    if (fd && !LockFilter(fd.Get(), IcmpToHostFilterProgram())) fd.Reset();
    return fd;
}

void KeepRawSockets() {
    KeptSockets& kept = Kept();
    if (!kept.icmp) kept.icmp = OpenRawIcmpSocket();
    if (!kept.arp) kept.arp = OpenArpPacketSocket();
    if (!kept.sweepArp) kept.sweepArp = OpenArpPacketSocket();
    // Only ARP replies to this host from the start, not every ARP packet of
    // the LAN until the first sweep.
    if (kept.sweepArp && !LockArpReplyFilter(kept.sweepArp.Get())) kept.sweepArp.Reset();
    if (!kept.sweepIcmp) kept.sweepIcmp = OpenRawIcmpSocket();
    if (!kept.sweepIp) kept.sweepIp = OpenIcmpPacketSocket();
    if (!kept.listen) kept.listen = OpenListenPacketSocket();
}

UniqueFd OpenListenPacketSocket() {
    // Protocol 0: nothing is queued before the watch binds it.
    UniqueFd fd(::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (fd && !LockAnnouncementFilter(fd.Get())) fd.Reset();
    return fd;
}

UniqueFd DuplicateKeptListenSocket() { return Duplicate(Kept().listen); }

UniqueFd DuplicateKeptIcmpSocket() { return Duplicate(Kept().icmp); }

KeptArpSocketLease LeaseKeptArpSocket() {
    KeptSockets& kept = Kept();
    if (!kept.arp) return {};
    KeptArpSocketLease lease{std::unique_lock(kept.arpUse), {}};
    lease.fd = Duplicate(kept.arp);
    return lease;
}

UniqueFd DuplicateKeptSweepArpSocket() { return Duplicate(Kept().sweepArp); }

UniqueFd DuplicateKeptSweepIcmpSocket() { return Duplicate(Kept().sweepIcmp); }

UniqueFd DuplicateKeptSweepIpSocket() { return Duplicate(Kept().sweepIp); }

void DiscardQueuedPackets(int fd) {
    unsigned char buffer[2048];
    // Bounded, in case packets arrive as fast as they are read.
    for (int i = 0; i < 100000; ++i) {
        if (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC) < 0) return;
    }
}

}  // namespace qamo
