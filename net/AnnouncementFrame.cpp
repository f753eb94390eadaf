/*
 * Turns the bytes of one network packet into a checked Announcement, or into nothing, and builds
 * the kernel filter that thins out the traffic beforehand. The filter is deliberately coarser than
 * the parsers: it looks at protocol, fragment offset and ports, while the parsers check every
 * length and field again and do not rely on it. Both parsers expect data to start after the
 * Ethernet header, share the same tests for usable MACs and addresses, and keep addresses in
 * network order throughout. Nothing here holds state between calls.
 */
#include "net/AnnouncementFrame.h"

#include "net/BigEndian.h"
#include "net/SocketFilter.h"

#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace qamo {

namespace {

// 8 bytes of header, then sender MAC (6), sender address (4), target MAC (6) and target address
// (4). This gives the offsets 8, 14 and 24 used below.
constexpr std::size_t kArpLength = 28;
constexpr std::uint16_t kArpRequest = 1;
constexpr std::uint16_t kArpReply = 2;

constexpr std::size_t kUdpHeader = 8;
constexpr std::uint16_t kDhcpServerPort = 67;
constexpr std::uint16_t kDhcpClientPort = 68;
// The fixed BOOTP part up to the magic cookie, then the cookie itself.
constexpr std::size_t kBootpFixed = 236;
constexpr unsigned char kMagicCookie[4] = {99, 130, 83, 99};
// This offset and the next one lie inside the fixed part, so the one length check against
// kBootpFixed + 4 covers both reads.
constexpr std::size_t kChaddrOffset = 28;
constexpr std::size_t kCiaddrOffset = 12;

constexpr std::uint8_t kOptionPad = 0;
constexpr std::uint8_t kOptionHostName = 12;
constexpr std::uint8_t kOptionRequestedAddress = 50;
constexpr std::uint8_t kOptionMessageType = 53;
constexpr std::uint8_t kOptionVendorClass = 60;
constexpr std::uint8_t kOptionClientId = 61;
constexpr std::uint8_t kOptionEnd = 255;
constexpr std::uint8_t kDhcpDiscover = 1;
constexpr std::uint8_t kDhcpRequest = 3;

// Copies instead of casting the pointer, because an address inside a packet need not be aligned
// for a 32-bit read. The caller must have checked that 4 bytes are there.
std::uint32_t ReadAddress(const unsigned char* data) {
    std::uint32_t address = 0;
    std::memcpy(&address, data, 4);  // stays in network order
    return address;
}

// A MAC a host may send from: not zero, not broadcast or multicast.
bool IsHostMac(const unsigned char* mac) {
    static constexpr unsigned char kZero[6] = {};
    return (mac[0] & 0x01) == 0 && std::memcmp(mac, kZero, 6) != 0;
}

// An address a host may use: not 0/8, not loopback, multicast, reserved or
// broadcast.
bool IsHostAddress(std::uint32_t networkOrder) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&networkOrder);
    return bytes[0] != 0 && bytes[0] != 127 && bytes[0] < 224;
}

}  // namespace

// Only a tail made up wholly of NULs is cut: "ab" and two NULs gives ab, while a NUL between a and
// b is written out as a\x00b. The limit counts input bytes, so the result can reach 64 * 4 = 256
// characters.
std::string AnnouncedText(const unsigned char* data, std::size_t length) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    const std::size_t kept = length < kMaxAnnouncedTextBytes ? length : kMaxAnnouncedTextBytes;
    for (std::size_t i = 0; i < kept; ++i) {
        const unsigned char byte = data[i];
        // A name padded with NULs ends at the first one.
        if (byte == 0 && std::all_of(data + i, data + kept, [](unsigned char b) { return b == 0; })) break;
        // The backslash is escaped as well (\x5c), so that a backslash in the result always starts
        // an escape and a device cannot imitate one.
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            text += static_cast<char>(byte);
        } else {
            text += "\\x";
            text += kHex[byte >> 4];
            text += kHex[byte & 0x0F];
        }
    }
    return text;
}

std::optional<Announcement> ReadArpAnnouncement(const unsigned char* data, std::size_t length) {
    // Only the form for Ethernet and IPv4 is read: hardware type 1, 6-byte MACs, 4-byte addresses.
    // Other sizes would shift the fixed offsets below. Bytes after the 28 are ignored, since short
    // Ethernet frames arrive padded.
    if (data == nullptr || length < kArpLength || ReadBigEndian16(data) != 1 ||
        ReadBigEndian16(data + 2) != ETH_P_IP || data[4] != 6 || data[5] != 4)
        return std::nullopt;
    const std::uint16_t operation = ReadBigEndian16(data + 6);
    if (operation != kArpRequest && operation != kArpReply) return std::nullopt;
    const unsigned char* senderMac = data + 8;
    const std::uint32_t sender = ReadAddress(data + 14);
    const std::uint32_t target = ReadAddress(data + 24);
    if (!IsHostMac(senderMac)) return std::nullopt;

    Announcement announcement;
    std::memcpy(announcement.mac.data(), senderMac, 6);
    if (sender == 0) {
        // A probe asks for one host address and nothing else.
        if (operation != kArpRequest || !IsHostAddress(target)) return std::nullopt;
        announcement.kind = AnnouncementKind::ArpProbe;
        announcement.requested = target;
        return announcement;
    }
    if (!IsHostAddress(sender)) return std::nullopt;
    announcement.kind = sender == target ? AnnouncementKind::ArpAnnouncement : AnnouncementKind::ArpOther;
    announcement.address = sender;
    return announcement;
}

std::optional<Announcement> ReadDhcpAnnouncement(const unsigned char* data, std::size_t length) {
    if (data == nullptr || length < 20 || (data[0] >> 4) != 4) return std::nullopt;
    // The low four bits count 32-bit words: 0x45 gives 5 * 4 = 20 bytes, the smallest header
    // allowed.
    const std::size_t headerLength = static_cast<std::size_t>(data[0] & 0x0F) * 4;
    const std::size_t totalLength = ReadBigEndian16(data + 2);
    // A fragment (more to come, or not the first) is not read.
    const std::uint16_t fragment = ReadBigEndian16(data + 6);
    // totalLength may be smaller than length because of padding, but never larger, which also
    // refuses a packet that was cut off on reading. The mask 0x3FFF takes the more-fragments bit
    // and the offset and leaves out the don't-fragment bit, so a packet with only that bit set is
    // read.
    if (headerLength < 20 || totalLength < headerLength || totalLength > length || data[9] != IPPROTO_UDP ||
        (fragment & 0x3FFF) != 0)
        return std::nullopt;
    const unsigned char* udp = data + headerLength;
    const std::size_t udpSpace = totalLength - headerLength;
    if (udpSpace < kUdpHeader) return std::nullopt;
    const std::size_t udpLength = ReadBigEndian16(udp + 4);
    if (ReadBigEndian16(udp) != kDhcpClientPort || ReadBigEndian16(udp + 2) != kDhcpServerPort ||
        udpLength < kUdpHeader || udpLength > udpSpace)
        return std::nullopt;
    const unsigned char* bootp = udp + kUdpHeader;
    const std::size_t bootpLength = udpLength - kUdpHeader;
    // A client's request, Ethernet addresses, and the DHCP cookie.
    if (bootpLength < kBootpFixed + 4 || bootp[0] != 1 || bootp[1] != 1 || bootp[2] != 6 ||
        std::memcmp(bootp + kBootpFixed, kMagicCookie, 4) != 0)
        return std::nullopt;

    Announcement announcement;
    std::memcpy(announcement.mac.data(), bootp + kChaddrOffset, 6);
    const std::uint32_t clientAddress = ReadAddress(bootp + kCiaddrOffset);
    // No option byte can give -1, so a message without option 53 ends in the refusal after the
    // loop.
    int messageType = -1;
    std::size_t at = kBootpFixed + 4;
    while (at < bootpLength) {
        const std::uint8_t code = bootp[at];
        if (code == kOptionEnd) break;
        if (code == kOptionPad) {
            ++at;
            continue;
        }
        // First the length byte itself must lie inside the message, then the value it announces.
        // One option that runs over the end discards the whole message, not just that option.
        if (at + 2 > bootpLength) return std::nullopt;
        const std::size_t size = bootp[at + 1];
        const unsigned char* value = bootp + at + 2;
        if (at + 2 + size > bootpLength) return std::nullopt;
        switch (code) {
        case kOptionMessageType:
            if (size != 1) return std::nullopt;
            messageType = value[0];
            break;
        case kOptionRequestedAddress:
            if (size != 4) return std::nullopt;
            announcement.requested = ReadAddress(value);
            break;
        case kOptionHostName:
            announcement.hostName = AnnouncedText(value, size);
            break;
        case kOptionVendorClass:
            announcement.vendorClass = AnnouncedText(value, size);
            break;
        case kOptionClientId:
            // Type 1 (Ethernet) with a MAC: the client's own word for its
            // address, taken where chaddr says nothing.
            if (size == 7 && value[0] == 1 && !IsHostMac(announcement.mac.data()))
                std::memcpy(announcement.mac.data(), value + 1, 6);
            break;
        default:
            break;
        }
        // Code and length byte plus the value: a 5-byte host name at 240 moves on to 247. Even a
        // size of 0 advances by 2, so the loop ends, with or without an end option. If an option
        // is repeated, the later value replaces the earlier one.
        at += 2 + size;
    }
    if (messageType == kDhcpDiscover)
        announcement.kind = AnnouncementKind::DhcpDiscover;
    else if (messageType == kDhcpRequest)
        announcement.kind = AnnouncementKind::DhcpRequest;
    else
        return std::nullopt;
    // Checked only after the options, because option 61 may have supplied the MAC that chaddr
    // lacked.
    if (!IsHostMac(announcement.mac.data())) return std::nullopt;
    // An unusable requested address is only cleared, as the MAC and names still tell something; a
    // bad MAC drops the message.
    if (announcement.requested != 0 && !IsHostAddress(announcement.requested)) announcement.requested = 0;
    if (IsHostAddress(clientAddress)) announcement.address = clientAddress;
    return announcement;
}

// A SOCK_DGRAM socket delivers packets without the Ethernet header, so offsets 9 and 6 count from
// the IP header, and packet type and protocol come from the kernel's ancillary data. The distances
// must be recounted when a line is added or removed: at 3, ARP jumps 11 on from instruction 4 and
// lands on 15. A first fragment passes here and is refused later by ReadDhcpAnnouncement.
std::vector<sock_filter> AnnouncementFilterProgram() {
    using namespace bpf;
    // Distances count from the next instruction; 15 keeps, 16 drops.
    return {
        Statement(kLoadAbsolute8, static_cast<std::uint32_t>(SKF_AD_OFF + SKF_AD_PKTTYPE)),  // 0
        Jump(kEquals, PACKET_OUTGOING, 14, 0),  // 1: own frame: drop
        Statement(kLoadAbsolute16, static_cast<std::uint32_t>(SKF_AD_OFF + SKF_AD_PROTOCOL)),  // 2
        Jump(kEquals, ETH_P_ARP, 11, 0),                                                       // 3: ARP: keep
        Jump(kEquals, ETH_P_IP, 0, 11),                                                        // 4
        Statement(kLoadAbsolute8, 9),          // 5: IP protocol
        Jump(kEquals, IPPROTO_UDP, 0, 9),      // 6
        Statement(kLoadAbsolute16, 6),         // 7: fragment
        Jump(kAnyBits, 0x1FFF, 7, 0),          // 8: not the first: drop
        Statement(kLoadHeaderLength, 0),       // 9: X = IP header length
        Statement(kLoadIndirect16, 2),         // 10: UDP destination port
        Jump(kEquals, kDhcpServerPort, 3, 0),  // 11
        Jump(kEquals, kDhcpClientPort, 2, 0),  // 12
        Statement(kLoadIndirect16, 0),         // 13: UDP source port
        Jump(kEquals, kDhcpClientPort, 0, 1),  // 14
        Statement(BPF_RET | BPF_K, 0xFFFF),    // 15: keep
        Statement(BPF_RET | BPF_K, 0),         // 16: drop
    };
}

bool LockAnnouncementFilter(int fd) { return LockFilter(fd, AnnouncementFilterProgram()); }

}  // namespace qamo
