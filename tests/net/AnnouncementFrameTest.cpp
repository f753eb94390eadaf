// The listener's parsers: each kind of ARP and DHCP message a device sends
// when it comes up, what they refuse (cut, lying lengths, fragments, other
// messages, impossible senders), and the bounded, escaped texts.
#include "net/AnnouncementFrame.h"
#include "support/AnnouncementFrames.h"

#include <gtest/gtest.h>

namespace qamo {
namespace {

using namespace testframes;

// The low bit of the first byte marks a group address. 0x02 leaves it clear, so this MAC passes as
// a single host's, while the 0x01 used in the refusals below does not.
const Mac kDevice = {0x02, 0x3a, 0x7d, 0x00, 0x00, 0x09};

// Hands the parser exactly the vector's length, so a popped byte looks like a frame received
// short. An empty optional means refused.
std::optional<Announcement> Arp(const std::vector<unsigned char>& bytes) {
    return ReadArpAnnouncement(bytes.data(), bytes.size());
}
std::optional<Announcement> Dhcp(const std::vector<unsigned char>& bytes) {
    return ReadDhcpAnnouncement(bytes.data(), bytes.size());
}

TEST(AnnouncementFrame, ArpKinds) {
    struct Case {
        const char* what;
        std::string sender, target;
        std::uint16_t operation;
        AnnouncementKind kind;
        std::string address, requested;
    };
    const std::vector<Case> cases = {
        {"probe", "0.0.0.0", "192.168.77.9", 1, AnnouncementKind::ArpProbe, "0.0.0.0", "192.168.77.9"},
        {"announcement", "192.168.77.9", "192.168.77.9", 1, AnnouncementKind::ArpAnnouncement, "192.168.77.9",
         "0.0.0.0"},
        {"gratuitous reply", "192.168.77.9", "192.168.77.9", 2, AnnouncementKind::ArpAnnouncement,
         "192.168.77.9", "0.0.0.0"},
        {"ordinary request", "10.0.0.9", "10.0.0.1", 1, AnnouncementKind::ArpOther, "10.0.0.9", "0.0.0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = Arp(ArpPacket(kDevice, c.sender, c.target, c.operation));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->kind, c.kind);
        EXPECT_EQ(read->mac, kDevice);
        EXPECT_EQ(read->address, Address(c.address));
        EXPECT_EQ(read->requested, Address(c.requested));
    }
}

TEST(AnnouncementFrame, ArpRefusals) {
    std::vector<unsigned char> cut = ArpPacket(kDevice, "10.0.0.9", "10.0.0.9");
    cut.pop_back();
    std::vector<unsigned char> ipv6 = ArpPacket(kDevice, "10.0.0.9", "10.0.0.9");
    // Byte 5 is the protocol address length, 4 for IPv4. The packet keeps its size, so only a
    // check of this field can refuse it.
    ipv6[5] = 16;
    // Operation 3 is a reverse ARP request, neither request (1) nor reply (2).
    std::vector<unsigned char> rarp = ArpPacket(kDevice, "10.0.0.9", "10.0.0.9", 3);
    const std::vector<std::pair<const char*, std::vector<unsigned char>>> refused = {
        {"cut", cut},
        {"other address length", ipv6},
        {"other operation", rarp},
        {"multicast sender MAC", ArpPacket({0x01, 0, 0x5e, 0, 0, 1}, "10.0.0.9", "10.0.0.9")},
        {"zero sender MAC", ArpPacket({}, "10.0.0.9", "10.0.0.9")},
        {"broadcast sender address", ArpPacket(kDevice, "255.255.255.255", "10.0.0.1")},
        {"loopback sender address", ArpPacket(kDevice, "127.0.0.1", "10.0.0.1")},
        {"probe for a multicast address", ArpPacket(kDevice, "0.0.0.0", "224.0.0.1")},
        {"probe as an answer", ArpPacket(kDevice, "0.0.0.0", "10.0.0.9", 2)},
    };
    for (const auto& [what, bytes] : refused) EXPECT_FALSE(Arp(bytes)) << what;
    // With no bytes the length has to be checked before the pointer is read.
    EXPECT_FALSE(ReadArpAnnouncement(nullptr, 0));
}

TEST(AnnouncementFrame, DhcpDiscoverAndRequestWithTheirOptions) {
    const auto discover = Dhcp(DhcpPacket(kDevice, {1, "192.168.77.9", "cam-9", "QAMO Zelto 2", "0.0.0.0"}));
    ASSERT_TRUE(discover);
    EXPECT_EQ(discover->kind, AnnouncementKind::DhcpDiscover);
    EXPECT_EQ(discover->mac, kDevice);
    EXPECT_EQ(discover->requested, Address("192.168.77.9"));
    EXPECT_EQ(discover->address, 0U);
    EXPECT_EQ(discover->hostName, "cam-9");
    EXPECT_EQ(discover->vendorClass, "QAMO Zelto 2");

    // A renewing client already holds its address and carries it in the client address field, so
    // it shows up as address while requested stays 0.
    const auto renewing = Dhcp(DhcpPacket(kDevice, {3, "", "", "", "10.0.0.9"}));
    ASSERT_TRUE(renewing);
    EXPECT_EQ(renewing->kind, AnnouncementKind::DhcpRequest);
    EXPECT_EQ(renewing->address, Address("10.0.0.9"));
    EXPECT_EQ(renewing->requested, 0U);
    EXPECT_EQ(renewing->hostName, "");
}

TEST(AnnouncementFrame, DhcpRefusals) {
    const std::vector<unsigned char> good = DhcpPacket(kDevice, {1, "", "cam", "", "0.0.0.0"});
    // The unchanged packet must be accepted first, otherwise the refusals below would prove
    // nothing about the byte each one changes.
    ASSERT_TRUE(Dhcp(good));
    // Works on a copy, so changes never add up. Offsets count from the IPv4 header: UDP starts at
    // 20, DHCP at 28, its cookie at 28 + 236, and the message type's value is at 28 + 242.
    const auto changed = [&](std::size_t at, unsigned char value) {
        std::vector<unsigned char> bytes = good;
        bytes[at] = value;
        return bytes;
    };
    std::vector<unsigned char> cutOptions = good;
    cutOptions.resize(cutOptions.size() - 3);  // the host name option runs past the end
    // Bytes 3 and 25 are the low bytes of the IPv4 total length and the UDP length, which leaves
    // out the 20-byte IPv4 header. The casts keep the size modulo 256, and the high bytes 2 and 24
    // stay as built.
    cutOptions[3] = static_cast<unsigned char>(cutOptions.size());
    cutOptions[25] = static_cast<unsigned char>(cutOptions.size() - 20);
    std::vector<unsigned char> shortBuffer = good;
    // The IPv4 length field is left alone, so it claims one byte more than the buffer holds.
    shortBuffer.pop_back();
    const std::vector<std::pair<const char*, std::vector<unsigned char>>> refused = {
        {"buffer shorter than the IP length", shortBuffer},
        {"not IPv4", changed(0, 0x65)},
        {"TCP", changed(9, 6)},
        {"a later fragment", changed(7, 0x10)},
        {"more fragments", changed(6, 0x20)},
        {"from the server port", changed(21, 67)},
        {"to the client port", changed(23, 68)},
        {"a reply", changed(28 + 0, 2)},
        {"no cookie", changed(28 + 236, 0)},
        {"an OFFER", changed(28 + 242, 2)},
        {"an option past the end", cutOptions},
        {"zero client MAC", DhcpPacket({}, {1, "", "", "", "0.0.0.0"})},
    };
    for (const auto& [what, bytes] : refused) EXPECT_FALSE(Dhcp(bytes)) << what;
}

TEST(AnnouncementFrame, TextsAreBoundedAndEscaped) {
    // The NUL is appended as a char because one inside the literal would end the string there. The
    // backslash is escaped too, as \x5c, so a sent backslash cannot pass for the start of an
    // escape.
    const std::string hostile = std::string("a\x1b[2J\\b\xc3\xa4\x7f") + '\0' + "x";
    EXPECT_EQ(AnnouncedText(reinterpret_cast<const unsigned char*>(hostile.data()), hostile.size()),
              "a\\x1b[2J\\x5cb\\xc3\\xa4\\x7f\\x00x");
    // Trailing NULs are dropped as padding, whereas the one before the x above is kept and
    // escaped.
    const std::string padded = std::string("cam") + std::string(5, '\0');
    EXPECT_EQ(AnnouncedText(reinterpret_cast<const unsigned char*>(padded.data()), padded.size()), "cam");
    // 255 is the most a DHCP option's one-byte length can state. An overlong name is shortened,
    // not a reason to refuse the message.
    const std::string longName(255, 'n');
    const auto read = Dhcp(DhcpPacket(kDevice, {1, "", longName, "", "0.0.0.0"}));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->hostName, std::string(kMaxAnnouncedTextBytes, 'n'));
}

}  // namespace
}  // namespace qamo
