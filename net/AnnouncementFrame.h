// What a device says about itself on the wire, read from the frames the
// probe helper's listening socket passes (net/AnnouncementListener_linux.cpp):
// ARP probes, announcements and gratuitous ARP (RFC 5227), any other ARP
// request or answer a host broadcasts, and DHCP DISCOVER and REQUEST
// messages of a client (its MAC, the address it asks for, its host name and
// vendor class). Pure functions over bytes from the network: every length is
// checked before it is read, texts are bounded and escaped here, so that the
// helper hands over only checked events, never a frame. Fuzzed.
#pragma once

#include <linux/filter.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qamo {

enum class AnnouncementKind : std::uint8_t {
    ArpProbe = 1,         // "is this address in use?": sender address 0.0.0.0
    ArpAnnouncement = 2,  // sender and target address the same: a claim (announcement, gratuitous ARP)
    ArpOther = 3,         // an ordinary request or answer: the sender uses its address
    DhcpDiscover = 4,
    DhcpRequest = 5,
};
inline constexpr std::uint8_t kLastAnnouncementKind = 5;

// At most this many bytes of a host name or vendor class are kept (before
// escaping); DHCP allows 255.
inline constexpr std::size_t kMaxAnnouncedTextBytes = 64;

struct Announcement {
    AnnouncementKind kind = AnnouncementKind::ArpOther;
    std::array<unsigned char, 6> mac{};
    std::uint32_t address = 0;    // network order: the address the sender uses (0: none)
    std::uint32_t requested = 0;  // network order: probed (ARP) or asked for (DHCP option 50); 0: none
    std::string hostName;         // DHCP option 12, escaped
    std::string vendorClass;      // DHCP option 60, escaped

    bool operator==(const Announcement&) const = default;
};

// An ARP packet (the payload after the Ethernet header). Nothing for any
// other packet, a sender MAC that is zero, broadcast or multicast, or a
// sender address that cannot be a host's.
std::optional<Announcement> ReadArpAnnouncement(const unsigned char* data, std::size_t length);

// An IPv4 packet (after the Ethernet header) holding a UDP datagram from
// port 68 to port 67 with a DHCP DISCOVER or REQUEST. Nothing for anything
// else: a fragment, a bad length anywhere, a server's message, another DHCP
// message type.
std::optional<Announcement> ReadDhcpAnnouncement(const unsigned char* data, std::size_t length);

// A host name or vendor class as the helper hands it on: at most
// kMaxAnnouncedTextBytes bytes taken; printable ASCII kept, a backslash and
// every other byte written as \xNN. So the result is short, plain ASCII.
std::string AnnouncedText(const unsigned char* data, std::size_t length);

// A classic BPF program for a SOCK_DGRAM packet socket: passes ARP, and IPv4
// UDP datagrams (first fragments only) to or from port 67 or 68; drops
// everything else, also frames this host sends itself. Independent of the
// interface: attached and locked once, before the socket is bound.
std::vector<sock_filter> AnnouncementFilterProgram();

// Attaches that filter to fd and locks it (LockFilter, net/SocketFilter.h).
bool LockAnnouncementFilter(int fd);

}  // namespace qamo
