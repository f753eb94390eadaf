// Netlink on Linux: one request to the kernel's routing socket and a careful
// reading of its answer. The reading is kept apart from the socket, so that
// tables of canned messages test it without a network: every message must lie
// wholly inside what was received and come from the kernel with our sequence
// number and port; a truncated datagram, an NLMSG_ERROR or a message too
// short for its header ends the reading. Used by the neighbour table and the
// link state.
#pragma once

#include <linux/netlink.h>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace qamo {

enum class NetlinkWalk {
    More,    // read the next datagram of the answer
    Found,   // onMessage took what it looked for
    Done,    // the answer ended (NLMSG_DONE) without it
    Failed,  // NLMSG_ERROR, a truncated or malformed datagram
};

struct NetlinkExpected {
    std::uint32_t sequence = 0;  // of our request
    std::uint32_t port = 0;      // our socket's port id
};

// Calls onMessage for each of our messages in one received datagram until it
// returns true. data must be aligned for nlmsghdr. received is what recv
// returned; truncated is MSG_TRUNC of the receive; senderPort the nl_pid of
// the sender (the kernel is 0). Messages of other requests are skipped.
NetlinkWalk WalkNetlinkDatagram(const void* data, std::size_t received, bool truncated,
                                std::uint32_t senderPort, const NetlinkExpected& expected,
                                const std::function<bool(const nlmsghdr&)>& onMessage);

// One RTM_NEWNEIGH message: true and mac when it is a usable IPv4 entry
// (reachable, stale, delay, probe or permanent) for address (network order)
// with a six-byte link-layer address. Checks the message's length first.
bool ReadNeighbourMessage(const nlmsghdr& message, std::uint32_t address, unsigned char mac[6]);
// The same for an entry of any address: true, address and mac (and the
// entry's NUD_* state, when asked for) when usable.
bool ReadAnyNeighbourMessage(const nlmsghdr& message, std::uint32_t& address, unsigned char mac[6],
                             std::uint16_t* state = nullptr);

// The state of one network interface as an RTM_NEWLINK message tells it.
struct LinkMessageState {
    bool carrier = false;
    std::uint32_t carrierChanges = 0;
};
// True and state when message is an RTM_NEWLINK of interface index.
bool ReadLinkMessage(const nlmsghdr& message, int index, LinkMessageState& state);

// Sends request (a complete netlink message; its sequence number is set
// here) on a fresh NETLINK_ROUTE socket and walks the answer. True when
// onMessage found what it looked for.
bool NetlinkQuery(nlmsghdr& request, const std::function<bool(const nlmsghdr&)>& onMessage);

}  // namespace qamo
