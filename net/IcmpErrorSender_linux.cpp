/*
 * Answers the sender checks with addresses and routes read from the kernel on demand. The filter
 * first tries what needs no system call, then adds this PC's addresses and the target's gateway
 * and asks again. Both are cached for the filter's lifetime, so a later change of address or route
 * goes unnoticed by it.
 */
#include "net/IcmpErrorSender_linux.h"

#include "net/Ipv4Interfaces.h"
#include "net/Netlink.h"

#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <cstring>

namespace qamo {

std::uint32_t LookupRouteGateway(std::uint32_t target) {
    struct {
        nlmsghdr header;
        rtmsg route;
        rtattr destinationHeader;
        std::uint32_t destination;
    } request{};
    // The struct is the message itself: 16 + 12 + 4 + 4 = 36 bytes without padding, so its size
    // serves as the netlink length.
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = RTM_GETROUTE;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.route.rtm_family = AF_INET;
    // All 32 bits count: the route to this one host is wanted.
    request.route.rtm_dst_len = 32;
    request.destinationHeader.rta_type = RTA_DST;
    request.destinationHeader.rta_len = RTA_LENGTH(sizeof target);
    request.destination = target;
    // Stays 0 when the query fails, as its result is ignored.
    std::uint32_t gateway = 0;
    (void)NetlinkQuery(request.header, [&gateway](const nlmsghdr& message) {
        // The length is checked before the body is read as an rtmsg.
        if (message.nlmsg_type != RTM_NEWROUTE || message.nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg)))
            return false;
        const auto* route = static_cast<const rtmsg*>(NLMSG_DATA(&message));
        // Signed, because RTA_NEXT subtracts the aligned attribute size and may take it below zero
        // after the last one.
        auto length = static_cast<int>(message.nlmsg_len - NLMSG_LENGTH(sizeof(rtmsg)));
        for (const rtattr* attribute = RTM_RTA(route); RTA_OK(attribute, length);
             attribute = RTA_NEXT(attribute, length)) {
            if (attribute->rta_type == RTA_GATEWAY && RTA_PAYLOAD(attribute) == 4)
                std::memcpy(&gateway, RTA_DATA(attribute), 4);
        }
        return true;
    });
    return gateway;
}

bool IcmpErrorSenderFilter::Allowed(std::uint32_t sender, std::uint32_t target) {
    IcmpErrorSenders senders;
    senders.target = target;
    // Loopback and the target itself pass here, before anything is read from the kernel.
    if (IcmpErrorSenderAllowed(sender, senders)) return true;
    senders.ownAddresses = OwnAddresses();
    auto gateway = m_gateways.find(target);
    // A gateway of 0 is stored too, so an on-link target is looked up once.
    if (gateway == m_gateways.end()) gateway = m_gateways.emplace(target, LookupRouteGateway(target)).first;
    senders.gateway = gateway->second;
    return IcmpErrorSenderAllowed(sender, senders);
}

bool IcmpErrorSenderFilter::OwnNeighbourFailure(std::uint32_t sender, std::uint8_t icmpType,
                                                std::uint8_t icmpCode) {
    return IsOwnNeighbourFailure(sender, icmpType, icmpCode, OwnAddresses());
}

const std::vector<std::uint32_t>& IcmpErrorSenderFilter::OwnAddresses() {
    // The optional tells "not read yet" from "read and empty": an empty list is not read again.
    if (!m_ownAddresses) {
        m_ownAddresses.emplace();
        for (const Ipv4InterfaceAddress& address : ListIpv4InterfaceAddresses())
            m_ownAddresses->push_back(address.address);
    }
    return *m_ownAddresses;
}

}  // namespace qamo
