// qamo-lab-announce: what a device fresh from the box sends when it comes up,
// for the watch's lab test. Sends broadcast frames out of one interface of
// the namespace it runs in: a gratuitous ARP for an address, and optionally
// a DHCP DISCOVER with a host name. Run only through "lab.sh announce", which
// starts it inside the lab's newcomer namespace and nowhere else.
//
// Usage: qamo-lab-announce INTERFACE MAC ADDRESS [HOSTNAME]
//   MAC "02:3a:7d:00:00:77"; ADDRESS the one announced (and asked for by
//   DHCP); with HOSTNAME a DISCOVER follows the ARP.
#include "support/AnnouncementFrames.h"

#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

bool Send(int fd, unsigned interfaceIndex, std::uint16_t protocol, const std::vector<unsigned char>& packet) {
    sockaddr_ll to{};
    to.sll_family = AF_PACKET;
    to.sll_protocol = htons(protocol);
    to.sll_ifindex = static_cast<int>(interfaceIndex);
    to.sll_halen = 6;
    for (int i = 0; i < 6; ++i) to.sll_addr[i] = 0xFF;
    return ::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
           static_cast<ssize_t>(packet.size());
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qamo::testframes;
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: qamo-lab-announce INTERFACE MAC ADDRESS [HOSTNAME]\n");
        return 2;
    }
    const unsigned interfaceIndex = ::if_nametoindex(argv[1]);
    Mac mac{};
    unsigned values[6];
    if (interfaceIndex == 0 || std::sscanf(argv[2], "%x:%x:%x:%x:%x:%x", &values[0], &values[1], &values[2],
                                           &values[3], &values[4], &values[5]) != 6) {
        std::fprintf(stderr, "qamo-lab-announce: bad interface or MAC\n");
        return 2;
    }
    for (int i = 0; i < 6; ++i) mac[static_cast<std::size_t>(i)] = static_cast<unsigned char>(values[i]);
    const int fd = ::socket(AF_PACKET, SOCK_DGRAM, 0);
    if (fd < 0) {
        std::perror("qamo-lab-announce: socket");
        return 1;
    }
    const std::string address = argv[3];
    bool sent = Send(fd, interfaceIndex, ETH_P_ARP, ArpPacket(mac, address, address));
    if (sent && argc == 5) {
        DhcpFields dhcp;
        dhcp.messageType = 1;
        dhcp.requested = address;
        dhcp.hostName = argv[4];
        dhcp.vendorClass = "QAMO";
        sent = Send(fd, interfaceIndex, ETH_P_IP, DhcpPacket(mac, dhcp));
    }
    ::close(fd);
    if (!sent) std::perror("qamo-lab-announce: sendto");
    return sent ? 0 : 1;
}
