#include "net/NeighbourTable.h"

#include "net/UniqueFd.h"

#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cstring>

namespace qamo {
namespace {

constexpr unsigned kUsableStates =
    NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT;

// Looks at one RTM_NEWNEIGH message; true and mac when it is a usable entry
// for address.
bool ReadNeighbour(const nlmsghdr* header, std::uint32_t address, unsigned char mac[6]) {
    const auto* neighbour = static_cast<const ndmsg*>(NLMSG_DATA(header));
    if (neighbour->ndm_family != AF_INET || (neighbour->ndm_state & kUsableStates) == 0) {
        return false;
    }
    bool addressMatches = false;
    const unsigned char* lladdr = nullptr;
    int attributesLength = static_cast<int>(header->nlmsg_len) -
                           static_cast<int>(NLMSG_LENGTH(sizeof(ndmsg)));
    for (auto* attribute = reinterpret_cast<const rtattr*>(
             reinterpret_cast<const char*>(neighbour) + NLMSG_ALIGN(sizeof(ndmsg)));
         RTA_OK(attribute, attributesLength); attribute = RTA_NEXT(attribute, attributesLength)) {
        const auto payloadLength = RTA_PAYLOAD(attribute);
        if (attribute->rta_type == NDA_DST && payloadLength == 4) {
            addressMatches = std::memcmp(RTA_DATA(attribute), &address, 4) == 0;
        } else if (attribute->rta_type == NDA_LLADDR && payloadLength == 6) {
            lladdr = static_cast<const unsigned char*>(RTA_DATA(attribute));
        }
    }
    if (!addressMatches || !lladdr) {
        return false;
    }
    std::memcpy(mac, lladdr, 6);
    return true;
}

}  // namespace

bool FindNeighbourMac(std::uint32_t address, unsigned char mac[6]) {
    UniqueFd fd(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (!fd) {
        return false;
    }
    // The dump answers at once; the time-out only guards against a kernel
    // that never finishes it.
    const timeval receiveTimeout{1, 0};
    (void)setsockopt(fd.Get(), SOL_SOCKET, SO_RCVTIMEO, &receiveTimeout, sizeof receiveTimeout);

    struct {
        nlmsghdr header;
        ndmsg neighbour;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = RTM_GETNEIGH;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.neighbour.ndm_family = AF_INET;
    if (::send(fd.Get(), &request, sizeof request, 0) < 0) {
        return false;
    }

    alignas(nlmsghdr) char buffer[32768];
    for (;;) {
        const ssize_t received = ::recv(fd.Get(), buffer, sizeof buffer, 0);
        if (received <= 0) {
            return false;
        }
        int length = static_cast<int>(received);
        for (auto* header = reinterpret_cast<const nlmsghdr*>(buffer); NLMSG_OK(header, length);
             header = NLMSG_NEXT(header, length)) {
            if (header->nlmsg_type == NLMSG_DONE || header->nlmsg_type == NLMSG_ERROR) {
                return false;
            }
            // The first usable entry wins; the rest of the dump dies with
            // the socket.
            if (header->nlmsg_type == RTM_NEWNEIGH && ReadNeighbour(header, address, mac)) {
                return true;
            }
        }
    }
}

}  // namespace qamo
