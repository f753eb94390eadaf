#include "net/EchoSocket.h"

#include <linux/icmp.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace qamo {
namespace {

// A raw ICMP socket sees every ICMP message the host receives; let through
// only the types that can answer an echo request.
void FilterRawIcmp(int fd) {
    icmp_filter filter{};
    filter.data = ~((1U << ICMP_ECHOREPLY) | (1U << ICMP_DEST_UNREACH) |
                    (1U << ICMP_TIME_EXCEEDED) | (1U << ICMP_PARAMETERPROB));
    // Without the filter the reply is still found, only among more messages.
    (void)setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
}

}  // namespace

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
    // Fails with EPERM without CAP_NET_RAW.
    fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) {
        FilterRawIcmp(fd);
        return {UniqueFd(fd), EchoSocketMode::Raw};
    }
    return {};
}

EchoSocketMode ProbeEchoSocketMode() {
    return OpenEchoSocket().mode;
}

}  // namespace qamo
