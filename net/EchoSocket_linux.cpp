#include "net/EchoSocket_linux.h"

#include "net/EchoPacket.h"
#include "net/RawSockets.h"

#include <linux/errqueue.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace qamo {

EchoSocket OpenEchoSocket() {
    // Fails with EACCES when net.ipv4.ping_group_range excludes our group
    // (the default "1 0" excludes everyone, root included).
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) {
        // ICMP errors about our request (destination unreachable) then
        // arrive on the error queue and wake poll with POLLERR.
        const int on = 1;
        (void)setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
        return {UniqueFd(fd), EchoSocketMode::Datagram};
    }
    // The raw socket the window kept before it gave up its capabilities,
    // else a fresh one (needs CAP_NET_RAW).
    UniqueFd raw = DuplicateKeptIcmpSocket();
    if (!raw) raw = OpenRawIcmpSocket();
    if (raw) return {std::move(raw), EchoSocketMode::Raw};
    return {};
}

void ReadEchoErrorQueue(int fd, const std::function<void(const EchoSocketError&)>& onError) {
    // Bounded, so that a flood of errors cannot hold the caller here; what
    // is left raises POLLERR again at the next wait.
    constexpr int kMaxMessages = 64;
    for (int messages = 0; messages < kMaxMessages;) {
        // The request comes back from its ICMP header on: the echo header is
        // all we look at.
        unsigned char payload[kEchoHeaderLength];
        alignas(cmsghdr) unsigned char control[512];
        sockaddr_in destination{};
        iovec data{payload, sizeof payload};
        msghdr message{};
        message.msg_name = &destination;
        message.msg_namelen = sizeof destination;
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t received = ::recvmsg(fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
        if (received < 0) {
            if (errno == EINTR) continue;
            return;  // EAGAIN: the queue is empty
        }
        ++messages;
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level != IPPROTO_IP || header->cmsg_type != IP_RECVERR) continue;
            sock_extended_err extended{};
            std::memcpy(&extended, CMSG_DATA(header), sizeof extended);
            EchoSocketError error;
            error.endsRequest =
                extended.ee_origin != SO_EE_ORIGIN_ICMP || IcmpErrorEndsEchoRequest(extended.ee_type);
            error.destination = destination.sin_addr.s_addr;
            error.local = extended.ee_origin == SO_EE_ORIGIN_LOCAL;
            error.errnum = static_cast<int>(extended.ee_errno);
            if (extended.ee_origin == SO_EE_ORIGIN_ICMP) {
                error.icmpType = extended.ee_type;
                error.icmpCode = extended.ee_code;
                // The sender's address follows the extended error.
                sockaddr_in offender{};
                if (header->cmsg_len >= CMSG_LEN(sizeof extended + sizeof offender))
                    std::memcpy(&offender, CMSG_DATA(header) + sizeof extended, sizeof offender);
                error.sender = offender.sin_addr.s_addr;
            }
            if (received >= static_cast<ssize_t>(kEchoHeaderLength))
                error.identity = EchoIdentity{static_cast<std::uint16_t>((payload[4] << 8) | payload[5]),
                                              static_cast<std::uint16_t>((payload[6] << 8) | payload[7])};
            onError(error);
        }
    }
}

EchoSocketMode ProbeEchoSocketMode() { return OpenEchoSocket().mode; }

}  // namespace qamo
