/*
 * Asks the kernel's routing socket one question and reads the answer datagram by datagram.
 * NetlinkQuery owns the socket and the receive loop and hands each datagram to
 * WalkNetlinkDatagram, which filters the messages and passes ours to the caller's onMessage. The
 * Read functions are meant for use inside such a callback: each checks one message's type and
 * length before reading its fixed part and then its attributes. They touch no socket and keep no
 * state.
 */
#include "net/Netlink.h"

#include "net/UniqueFd.h"

#include <linux/if.h>
#include <linux/neighbour.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cstring>

namespace qamo {
namespace {

// Leaves out incomplete, failed and no-ARP entries, which give no confirmed link-layer address.
constexpr unsigned kUsableStates = NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT;

// Calls onAttribute(type, data, length) for each attribute behind a message's
// fixed part of fixedLength bytes.
template <typename OnAttribute>
void ForEachAttribute(const nlmsghdr& message, std::size_t fixedLength, OnAttribute onAttribute) {
    // Signed on purpose: a message shorter than its fixed part gives a negative length and ends
    // here instead of wrapping to a huge one. For ndmsg (12 bytes) the subtracted length is 28,
    // header included.
    int length = static_cast<int>(message.nlmsg_len) - static_cast<int>(NLMSG_LENGTH(fixedLength));
    if (length <= 0) return;
    const auto* attribute = reinterpret_cast<const rtattr*>(
        reinterpret_cast<const char*>(NLMSG_DATA(&message)) + NLMSG_ALIGN(fixedLength));
    // RTA_NEXT also lowers length by the aligned size of the attribute it leaves, so RTA_OK tests
    // each attribute against what really remains.
    for (; RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
        onAttribute(attribute->rta_type, static_cast<const unsigned char*>(RTA_DATA(attribute)),
                    static_cast<std::size_t>(RTA_PAYLOAD(attribute)));
    }
}

}  // namespace

NetlinkWalk WalkNetlinkDatagram(const void* data, std::size_t received, bool truncated,
                                std::uint32_t senderPort, const NetlinkExpected& expected,
                                const std::function<bool(const nlmsghdr&)>& onMessage) {
    // Only the kernel answers; a truncated datagram lost messages.
    if (senderPort != 0 || truncated) return NetlinkWalk::Failed;
    // NLMSG_NEXT counts this down by each message's aligned size; whole messages bring it to
    // exactly 0, which the final test relies on.
    int length = static_cast<int>(received);
    // NLMSG_OK checks that the header and nlmsg_len lie within length.
    for (auto* message = static_cast<const nlmsghdr*>(data); NLMSG_OK(message, length);
         message = NLMSG_NEXT(message, length)) {
        // Comes before the type tests, so that the end or error of another request does not end
        // this one.
        if (message->nlmsg_seq != expected.sequence || message->nlmsg_pid != expected.port) continue;
        if (message->nlmsg_type == NLMSG_DONE) return NetlinkWalk::Done;
        if (message->nlmsg_type == NLMSG_ERROR) return NetlinkWalk::Failed;
        if (onMessage(*message)) return NetlinkWalk::Found;
    }
    // Bytes left over that do not make a whole message: malformed.
    return length == 0 ? NetlinkWalk::More : NetlinkWalk::Failed;
}

bool ReadAnyNeighbourMessage(const nlmsghdr& message, std::uint32_t& address, unsigned char mac[6],
                             std::uint16_t* state) {
    if (message.nlmsg_type != RTM_NEWNEIGH || message.nlmsg_len < NLMSG_LENGTH(sizeof(ndmsg))) return false;
    const auto* neighbour = static_cast<const ndmsg*>(NLMSG_DATA(&message));
    if (neighbour->ndm_family != AF_INET || (neighbour->ndm_state & kUsableStates) == 0) return false;
    bool hasAddress = false;
    const unsigned char* lladdr = nullptr;
    ForEachAttribute(message, sizeof(ndmsg),
                     [&](unsigned type, const unsigned char* value, std::size_t size) {
                         // Attributes may come in any order, so both are collected first. address
                         // is written here already, even if the entry is then rejected for want of
                         // a MAC; use it only after true. mac and state are written on success
                         // only.
                         if (type == NDA_DST && size == 4) {
                             std::memcpy(&address, value, 4);
                             hasAddress = true;
                         }
                         if (type == NDA_LLADDR) lladdr = size == 6 ? value : nullptr;
                     });
    if (!hasAddress || !lladdr) return false;
    std::memcpy(mac, lladdr, 6);
    if (state) *state = neighbour->ndm_state;
    return true;
}

bool ReadNeighbourMessage(const nlmsghdr& message, std::uint32_t address, unsigned char mac[6]) {
    std::uint32_t found = 0;
    unsigned char foundMac[6];
    // Reads into locals, so mac stays untouched when the entry belongs to another address.
    if (!ReadAnyNeighbourMessage(message, found, foundMac) || found != address) return false;
    std::memcpy(mac, foundMac, 6);
    return true;
}

bool ReadLinkMessage(const nlmsghdr& message, int index, LinkMessageState& state) {
    if (message.nlmsg_type != RTM_NEWLINK || message.nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg)))
        return false;
    const auto* link = static_cast<const ifinfomsg*>(NLMSG_DATA(&message));
    if (link->ifi_index != index) return false;
    LinkMessageState read;
    // The interface flag is the fallback; an IFLA_CARRIER attribute, when present, overrides it
    // below. Without IFLA_CARRIER_CHANGES the counter stays 0.
    read.carrier = (link->ifi_flags & IFF_LOWER_UP) != 0;
    ForEachAttribute(message, sizeof(ifinfomsg),
                     [&](unsigned type, const unsigned char* value, std::size_t size) {
                         if (type == IFLA_CARRIER && size >= 1) read.carrier = value[0] != 0;
                         if (type == IFLA_CARRIER_CHANGES && size == 4)
                             std::memcpy(&read.carrierChanges, value, 4);
                     });
    state = read;
    return true;
}

bool NetlinkQuery(nlmsghdr& request, const std::function<bool(const nlmsghdr&)>& onMessage) {
    UniqueFd fd(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (!fd) return false;
    // The kernel answers at once; the time-out only guards against an answer
    // that never ends.
    const timeval receiveTimeout{1, 0};
    (void)setsockopt(fd.Get(), SOL_SOCKET, SO_RCVTIMEO, &receiveTimeout, sizeof receiveTimeout);
    // Bound with nl_pid 0, so the kernel picks the port id; getsockname reads it back, because the
    // answers carry it and the walk compares it.
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    socklen_t localLength = sizeof local;
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&local), &localLength) != 0) {
        return false;
    }
    // A constant sequence number is enough: the socket is fresh and sends a single request.
    const NetlinkExpected expected{1, local.nl_pid};
    request.nlmsg_seq = expected.sequence;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    // Sends nlmsg_len bytes starting at the header, so the rest of the request must follow it
    // directly in memory.
    if (::sendto(fd.Get(), &request, request.nlmsg_len, 0, reinterpret_cast<const sockaddr*>(&kernel),
                 sizeof kernel) < 0) {
        return false;
    }
    // Aligned because the walk reads headers in place. A datagram larger than this sets MSG_TRUNC
    // and fails the query.
    alignas(nlmsghdr) char buffer[32768];
    for (;;) {
        sockaddr_nl sender{};
        iovec vector{buffer, sizeof buffer};
        msghdr received{};
        received.msg_name = &sender;
        received.msg_namelen = sizeof sender;
        received.msg_iov = &vector;
        received.msg_iovlen = 1;
        const ssize_t length = ::recvmsg(fd.Get(), &received, 0);
        // Covers the time-out too. An answer without NLMSG_DONE in which onMessage finds nothing
        // ends here, after a second of waiting.
        if (length <= 0) return false;
        switch (WalkNetlinkDatagram(buffer, static_cast<std::size_t>(length),
                                    (received.msg_flags & MSG_TRUNC) != 0, sender.nl_pid, expected,
                                    onMessage)) {
        case NetlinkWalk::More:
            continue;
        case NetlinkWalk::Found:
            return true;
        // The caller cannot tell "not found" from "failed": both give false.
        case NetlinkWalk::Done:
        case NetlinkWalk::Failed:
            return false;
        }
    }
}

}  // namespace qamo
