#include "net/EchoSocket.h"

#include "net/RawSockets.h"

#include <netinet/in.h>
#include <sys/socket.h>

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

EchoSocketMode ProbeEchoSocketMode() {
    return OpenEchoSocket().mode;
}

const char* EchoSocketModeName(EchoSocketMode mode) {
    switch (mode) {
    case EchoSocketMode::Datagram:
        return "datagram";
    case EchoSocketMode::Raw:
        return "raw";
    case EchoSocketMode::None:
        break;
    }
    return "none";
}

}  // namespace qamo
