// One ARP request sent on a packet socket, and its answer read there: the
// MAC probe's last resort when the neighbour table knows nothing. (A packet
// socket's request does not fill the kernel's table, so the reply is read
// here.)
#pragma once

#include "net/DeadlineWait.h"

#include <cstdint>

namespace qamo {

struct ArpSender {
    unsigned interfaceIndex = 0;
    std::uint32_t address = 0;  // our IPv4 address on that interface, network order
    unsigned char mac[6] = {};  // our hardware address on that interface
};

// Broadcasts one "who has target" on the sender's interface and waits up to
// waitMs for target's reply; true and mac when it came. A readable cancelFd
// ends the wait at once with false.
bool RequestMacByArp(const ArpSender& sender, std::uint32_t target, int waitMs, unsigned char mac[6],
                     int cancelFd = kNoCancelFd);

}  // namespace qamo
