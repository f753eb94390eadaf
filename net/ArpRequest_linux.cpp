/*
 * Asks for one address's MAC with a broadcast ARP request, then reads packets until a matching
 * reply, the deadline or a cancel ends the wait. The socket is emptied before the request goes
 * out, and each packet read afterwards is judged twice: its link address must show the right
 * interface and direction, and its bytes must form a reply from the target.
 */
#include "net/ArpRequest.h"

#include "net/BigEndian.h"
#include "net/DeadlineWait.h"
#include "net/RawSockets.h"
#include "net/UniqueFd.h"

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace qamo {
namespace {

using Clock = std::chrono::steady_clock;

// An ARP packet for Ethernet and IPv4, as it follows the Ethernet header.
constexpr std::size_t kArpPacketLength = 28;
constexpr std::uint16_t kArpRequest = 1;
constexpr std::uint16_t kArpReply = 2;
constexpr std::size_t kSenderMacOffset = 8;
constexpr std::size_t kSenderAddressOffset = 14;
constexpr std::size_t kTargetMacOffset = 18;
constexpr std::size_t kTargetAddressOffset = 24;

void WriteArpHeader(unsigned char* packet, std::uint16_t operation) {
    WriteBigEndian16(packet, 1);             // hardware type Ethernet
    WriteBigEndian16(packet + 2, ETH_P_IP);  // protocol type IPv4
    packet[4] = 6;
    packet[5] = 4;
    WriteBigEndian16(packet + 6, operation);
}

// The length is tested before any byte is read. target is compared as raw bytes, which works
// because both sides are in network order.
bool IsReplyFrom(const unsigned char* packet, std::size_t length, std::uint32_t target) {
    return length >= kArpPacketLength && ReadBigEndian16(packet) == 1 &&
           ReadBigEndian16(packet + 2) == ETH_P_IP && packet[4] == 6 && packet[5] == 4 &&
           ReadBigEndian16(packet + 6) == kArpReply &&
           std::memcmp(packet + kSenderAddressOffset, &target, 4) == 0;
}

}  // namespace

bool RequestMacByArp(const ArpSender& sender, std::uint32_t target, int waitMs, unsigned char mac[6],
                     int cancelFd) {
    // The packet socket the window kept before it gave up its capabilities,
    // else a fresh one (needs CAP_NET_RAW). Neither is bound to an interface:
    // drop what is queued from before, and look only at this interface.
    KeptArpSocketLease kept = LeaseKeptArpSocket();
    // kept lives until the function returns although its descriptor has moved out; fd, declared
    // after it, is destroyed first.
    UniqueFd fd = std::move(kept.fd);
    if (!fd) {
        fd = OpenArpPacketSocket();
    }
    if (!fd) {
        return false;
    }
    // This must come before the send: done later, it could throw away a fast reply.
    DiscardQueuedPackets(fd.Get());
    sockaddr_ll link{};
    link.sll_family = AF_PACKET;
    link.sll_protocol = htons(ETH_P_ARP);
    link.sll_ifindex = static_cast<int>(sender.interfaceIndex);

    unsigned char request[kArpPacketLength] = {};
    WriteArpHeader(request, kArpRequest);
    std::memcpy(request + kSenderMacOffset, sender.mac, 6);
    std::memcpy(request + kSenderAddressOffset, &sender.address, 4);
    std::memset(request + kTargetMacOffset, 0, 6);
    std::memcpy(request + kTargetAddressOffset, &target, 4);

    // The request carries no Ethernet header, so the destination MAC, all ones for broadcast, is
    // given to the kernel in the link address.
    sockaddr_ll broadcast = link;
    broadcast.sll_halen = 6;
    std::memset(broadcast.sll_addr, 0xFF, 6);
    // Fixed once, so unrelated packets do not extend the wait: with waitMs 500, a packet ignored
    // after 200 ms leaves 300 ms.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    if (::sendto(fd.Get(), request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&broadcast),
                 sizeof broadcast) < 0) {
        return false;
    }

    unsigned char packet[256];
    for (;;) {
        const WaitResult wait = WaitForSocket(fd.Get(), POLLIN, deadline, cancelFd);
        if (wait.outcome != WaitOutcome::Ready) {
            return false;
        }
        sockaddr_ll from{};
        // recvfrom overwrites the length, so it is set afresh on each turn.
        socklen_t fromLength = sizeof from;
        // A socket reported ready may still have nothing to read; a blocking call could then
        // outlast the deadline and miss a cancel.
        const ssize_t received = ::recvfrom(fd.Get(), packet, sizeof packet, MSG_DONTWAIT,
                                            reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (received < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                continue;
            }
            return false;
        }
        // The socket also sees our own request going out.
        if (from.sll_pkttype != PACKET_OUTGOING && from.sll_ifindex == link.sll_ifindex &&
            IsReplyFrom(packet, static_cast<std::size_t>(received), target)) {
            // The only write to mac, so a false return leaves the caller's bytes unchanged.
            std::memcpy(mac, packet + kSenderMacOffset, 6);
            return true;
        }
    }
}

}  // namespace qamo
