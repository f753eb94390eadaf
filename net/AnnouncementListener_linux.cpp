/*
 * Runs the listening as one blocking loop on the caller's thread: bind the socket, wait for a
 * frame or a cancel, parse the frame, limit the rate, call onHeard. The parser is chosen by the
 * protocol the kernel reports with each frame, and whatever it refuses is skipped silently. The
 * function neither opens nor closes a descriptor, and since onHeard runs inside the loop, a slow
 * callback also delays the reaction to cancelFd.
 */
#include "net/AnnouncementListener.h"

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>

namespace qamo {

ListenEnd ListenForAnnouncements(int fd, unsigned interfaceIndex, int cancelFd,
                                 const std::function<bool(const Announcement&)>& onHeard) {
    if (fd < 0) return ListenEnd::NoSocket;
    char name[IF_NAMESIZE] = {};
    // Index 0 must be refused here, because a packet socket bound to it would listen on all
    // interfaces. The name is not used; the call only shows that the index exists.
    if (interfaceIndex == 0 || ::if_indextoname(interfaceIndex, name) == nullptr)
        return ListenEnd::NoInterface;
    // Binding names the interface and starts the reception of every
    // protocol; the locked filter lets only ARP and DHCP through. Binding
    // needs no capability.
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(ETH_P_ALL);
    address.sll_ifindex = static_cast<int>(interfaceIndex);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return ListenEnd::NoInterface;

    using Clock = std::chrono::steady_clock;
    Clock::time_point secondStart = Clock::now();
    int heardThisSecond = 0;
    unsigned char frame[2048];
    for (;;) {
        pollfd waits[2] = {{fd, POLLIN, 0}, {cancelFd, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return ListenEnd::Failed;
        }
        // Tested before the frame, so a cancel wins even under steady traffic. Any event counts,
        // including the other end of a pipe being closed.
        if (waits[1].revents != 0) return ListenEnd::Cancelled;
        if (waits[0].revents & (POLLERR | POLLNVAL)) return ListenEnd::Failed;
        if ((waits[0].revents & POLLIN) == 0) continue;
        sockaddr_ll from{};
        socklen_t fromLength = sizeof from;
        // Does not block even if the frame poll reported is gone, as a block here would miss a
        // cancel. A frame longer than the buffer is cut to 2048 bytes.
        const ssize_t got = ::recvfrom(fd, frame, sizeof frame, MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR || errno == ENETDOWN) continue;
            return ListenEnd::Failed;
        }
        // A frame queued before the bind may come from another interface and must not be reported
        // for this one.
        if (from.sll_pkttype == PACKET_OUTGOING || from.sll_ifindex != static_cast<int>(interfaceIndex))
            continue;
        const std::size_t length = static_cast<std::size_t>(got);
        std::optional<Announcement> announcement;
        if (ntohs(from.sll_protocol) == ETH_P_ARP)
            announcement = ReadArpAnnouncement(frame, length);
        else if (ntohs(from.sll_protocol) == ETH_P_IP)
            announcement = ReadDhcpAnnouncement(frame, length);
        if (!announcement) continue;
        const Clock::time_point now = Clock::now();
        if (now - secondStart >= std::chrono::seconds(1)) {
            secondStart = now;
            heardThisSecond = 0;
        }
        // Counts only accepted announcements: the 200th in a window is handed on, the 201st is
        // dropped.
        if (++heardThisSecond > kMaxHeardPerSecond) continue;
        if (!onHeard(*announcement)) return ListenEnd::Failed;
    }
}

}  // namespace qamo
