#include "net/NeighbourTable.h"

#include "net/NeighbourTable_linux.h"
#include "net/Netlink.h"

#include <linux/neighbour.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <functional>

namespace qamo {

namespace {

// Dumps the IPv4 neighbour table; onMessage returns true to stop the walk.
bool QueryNeighbourTable(const std::function<bool(const nlmsghdr&)>& onMessage) {
    struct {
        nlmsghdr header;
        ndmsg neighbour;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = RTM_GETNEIGH;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.neighbour.ndm_family = AF_INET;
    return NetlinkQuery(request.header, onMessage);
}

}  // namespace

bool FindNeighbourMac(std::uint32_t address, unsigned char mac[6]) {
    // The first usable entry wins; the rest of the dump dies with the socket.
    return QueryNeighbourTable(
        [address, mac](const nlmsghdr& message) { return ReadNeighbourMessage(message, address, mac); });
}

std::vector<bool> ReachableNeighbours(const std::vector<std::uint32_t>& addresses) {
    const std::unordered_map<std::uint32_t, NeighbourEntry> entries = ReadNeighbourEntries();
    std::vector<bool> reachable(addresses.size(), false);
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const auto found = entries.find(addresses[i]);
        reachable[i] = found != entries.end() && found->second.confirmed;
    }
    return reachable;
}

std::unordered_map<std::uint32_t, NeighbourEntry> ReadNeighbourEntries() {
    std::unordered_map<std::uint32_t, NeighbourEntry> entries;
    // Walks the whole dump: onMessage never says "found".
    (void)QueryNeighbourTable([&entries](const nlmsghdr& message) {
        std::uint32_t address = 0;
        std::uint16_t state = 0;
        NeighbourEntry entry;
        if (ReadAnyNeighbourMessage(message, address, entry.mac.data(), &state)) {
            entry.confirmed = (state & NUD_REACHABLE) != 0;
            entry.permanent = (state & NUD_PERMANENT) != 0;
            entries.emplace(address, entry);
        }
        return false;
    });
    return entries;
}

}  // namespace qamo
