/*
 * Answers questions about this PC and its links from the interface list, the neighbour lookup and
 * netlink. Address texts are turned into network-order values first, and the work is done on
 * those. The link state takes two steps: choose an interface for the address, then ask the kernel
 * about that interface's index.
 */
#include "net/LocalHost.h"

#include "net/Ipv4Interfaces.h"
#include "net/MacOnLink.h"
#include "net/Netlink.h"

#include <arpa/inet.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <unistd.h>

namespace qamo {
namespace {

std::string DottedText(std::uint32_t address) {
    in_addr value{};
    value.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET, &value, text, sizeof text) ? text : "";
}

}  // namespace

std::string GetLocalHostName() {
    // The zeroed array and the byte held back keep the name terminated even if gethostname cuts it
    // short.
    char name[260] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

std::string GetLocalIPv4Addresses() {
    std::string result;
    for (const Ipv4InterfaceAddress& entry : ListIpv4InterfaceAddresses()) {
        // Loopback is told by the interface's flag, not by a 127 address.
        if ((entry.flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        if (!result.empty()) {
            result += '|';
        }
        result += DottedText(entry.address);
    }
    return result;
}

bool LookupMacAddress(const std::string& address, std::string& mac, CancelHandle cancel, SweepActivity*) {
    const std::uint32_t target = inet_addr(address.c_str());
    unsigned char bytes[kMacAddressLength] = {};
    // The order matters: a request goes out, with a wait of up to kArpReplyWaitMs, only when the
    // lookup without one finds nothing.
    if (FindMacWithoutRequest(target, bytes) || RequestMacOnLink(target, kArpReplyWaitMs, bytes, cancel)) {
        mac = FormatMacAddress(bytes);
        return true;
    }
    return false;
}

LinkState ReadLinkState(const std::string& address) {
    const std::uint32_t target = inet_addr(address.c_str());
    if (target == INADDR_NONE || target == INADDR_ANY) {
        return {};
    }
    // Kept in a local because chosen points into it until the end.
    const auto interfaces = ListIpv4InterfaceAddresses();
    const Ipv4InterfaceAddress* chosen = nullptr;
    for (const Ipv4InterfaceAddress& entry : interfaces) {
        if (entry.address == target) {
            chosen = &entry;
            break;
        }
        const bool holds = (entry.flags & IFF_LOOPBACK) == 0 && entry.netmask != INADDR_NONE &&
                           (entry.address & entry.netmask) == (target & entry.netmask);
        // The first match is kept, but the search goes on: a later entry may own the address and
        // then wins.
        if (holds && !chosen) {
            chosen = &entry;
        }
    }
    if (!chosen) {
        return {};
    }
    struct {
        nlmsghdr header;
        ifinfomsg link;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = RTM_GETLINK;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.link.ifi_family = AF_UNSPEC;
    request.link.ifi_index = static_cast<int>(chosen->interfaceIndex);
    LinkMessageState read;
    const int index = request.link.ifi_index;
    // The callback fills read by reference; it is used only once the query has succeeded.
    if (!NetlinkQuery(request.header, [index, &read](const nlmsghdr& message) {
            return ReadLinkMessage(message, index, read);
        })) {
        return {};
    }
    LinkState state;
    state.known = true;
    state.interfaceName = chosen->interfaceName;
    state.carrier = read.carrier;
    state.carrierChanges = read.carrierChanges;
    return state;
}

}  // namespace qamo
