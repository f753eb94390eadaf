// Reading the kernel's netlink answers from canned messages: no socket, no
// network. Every message must lie inside what was received and belong to our
// request; entries are taken only when whole and usable.
#include "net/Netlink.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/if.h>
#include <linux/neighbour.h>
#include <linux/rtnetlink.h>

#include <cstring>
#include <vector>

namespace qamo {
namespace {

// Add stamps this pair on a message by default and Walk passes it as the identity of our request,
// so a test makes a foreign message by changing one of the two.
constexpr std::uint32_t kSequence = 1;
constexpr std::uint32_t kPort = 4242;

// A datagram of netlink messages, built message by message.
class Datagram {
public:
    // Appends a message with payload; returns its offset.
    std::size_t Add(std::uint16_t type, const void* payload, std::size_t length,
                    std::uint32_t sequence = kSequence, std::uint32_t port = kPort) {
        // Every Add grows the buffer by an aligned length, so this offset is a multiple of 4,
        // where a walk expects the next header.
        const std::size_t offset = m_bytes.size();
        // Padding belongs to the buffer but not to nlmsg_len: a payload of 5 bytes gives nlmsg_len
        // 21 and takes 24 bytes.
        m_bytes.resize(offset + NLMSG_ALIGN(NLMSG_LENGTH(length)));
        nlmsghdr header{};
        header.nlmsg_len = static_cast<std::uint32_t>(NLMSG_LENGTH(length));
        header.nlmsg_type = type;
        header.nlmsg_seq = sequence;
        header.nlmsg_pid = port;
        std::memcpy(m_bytes.data() + offset, &header, sizeof header);
        // NLMSG_DONE is added with a null payload and length 0, and memcpy must not get a null
        // pointer even for zero bytes.
        if (length) std::memcpy(m_bytes.data() + offset + NLMSG_HDRLEN, payload, length);
        return offset;
    }
    std::vector<unsigned char>& Bytes() { return m_bytes; }

private:
    std::vector<unsigned char> m_bytes;
};

// An RTM_NEWNEIGH payload: ndmsg, NDA_DST, NDA_LLADDR of lladdrLength bytes.
std::vector<unsigned char> Neighbour(const char* address, std::uint16_t state, std::size_t lladdrLength) {
    // ndmsg is 12 bytes, so the first attribute starts right behind it.
    std::vector<unsigned char> payload(NLMSG_ALIGN(sizeof(ndmsg)));
    ndmsg entry{};
    entry.ndm_family = AF_INET;
    entry.ndm_state = state;
    std::memcpy(payload.data(), &entry, sizeof entry);
    auto attribute = [&payload](std::uint16_t type, const void* data, std::size_t length) {
        const std::size_t offset = payload.size();
        // rta_len counts the 4-byte header and the data, while the buffer grows by the aligned
        // length: a 6-byte address gives rta_len 10 and takes 12 bytes.
        payload.resize(offset + RTA_ALIGN(RTA_LENGTH(length)));
        rtattr header{static_cast<unsigned short>(RTA_LENGTH(length)), type};
        std::memcpy(payload.data() + offset, &header, sizeof header);
        std::memcpy(payload.data() + offset + RTA_LENGTH(0), data, length);
    };
    // inet_addr gives network byte order, as does the target in Walk, so neither side needs
    // converting.
    const std::uint32_t dst = inet_addr(address);
    attribute(NDA_DST, &dst, 4);
    // lladdrLength may be at most 8, the bytes on hand here; the first six are the MAC that Walk
    // expects.
    const unsigned char lladdr[8] = {0x02, 0x3a, 0x7d, 0x00, 0x00, 0x30, 0x11, 0x22};
    attribute(NDA_LLADDR, lladdr, lladdrLength);
    return payload;
}

// Pairs the walk's result with whether the expected MAC was stored, because a walk that ends in
// Done or More must not have delivered the address.
struct Found {
    NetlinkWalk walk;
    bool mac;
};

// Walks the datagram looking for 192.168.1.30, as FindNeighbourMac does.
Found Walk(std::vector<unsigned char> bytes, std::size_t received, bool truncated = false,
           std::uint32_t sender = 0) {
    // Copied into storage aligned for nlmsghdr.
    std::vector<nlmsghdr> aligned(bytes.size() / sizeof(nlmsghdr) + 1);
    // The element count is rounded up, so the copy fits: 48 bytes give 48 / 16 + 1 = 4 headers, or
    // 64 bytes.
    std::memcpy(aligned.data(), bytes.data(), bytes.size());
    unsigned char mac[6] = {};
    const std::uint32_t target = inet_addr("192.168.1.30");
    // The received length is separate from the buffer's size, so a test can claim a shorter
    // datagram while the bytes behind the cut still exist in memory.
    const NetlinkWalk walk = WalkNetlinkDatagram(
        aligned.data(), received, truncated, sender, {kSequence, kPort},
        [&](const nlmsghdr& message) { return ReadNeighbourMessage(message, target, mac); });
    const unsigned char expected[6] = {0x02, 0x3a, 0x7d, 0x00, 0x00, 0x30};
    return {walk, std::memcmp(mac, expected, 6) == 0};
}

TEST(NetlinkParse, NeighbourDumpsReadFromCannedMessages) {
    const auto other = Neighbour("192.168.1.10", NUD_REACHABLE, 6);
    // A stale entry still counts as usable: the first case expects its MAC.
    const auto wanted = Neighbour("192.168.1.30", NUD_STALE, 6);
    const auto failed = Neighbour("192.168.1.30", NUD_FAILED, 6);
    const auto shortLl = Neighbour("192.168.1.30", NUD_REACHABLE, 4);  // an IP-in-IP style 4-byte address
    // Payload of the NLMSG_ERROR case, which carries just this code; the first NLMSG_DONE case
    // passes its address with length 0, so nothing is copied.
    const int error = -1;

    struct Case {
        const char* name;
        std::function<void(Datagram&)> build;
        NetlinkWalk walk;
        bool mac;
    };
    const std::vector<Case> cases = {
        {"entry in the first part of a multi-part dump",
         [&](Datagram& d) {
             // The wanted entry comes second, so the walk has to pass over another host's entry to
             // reach it.
             d.Add(RTM_NEWNEIGH, other.data(), other.size());
             d.Add(RTM_NEWNEIGH, wanted.data(), wanted.size());
         },
         NetlinkWalk::Found, true},
        {"first part without the entry: read on",
         [&](Datagram& d) { d.Add(RTM_NEWNEIGH, other.data(), other.size()); }, NetlinkWalk::More, false},
        {"end of the dump", [&](Datagram& d) { d.Add(NLMSG_DONE, &error, 0); }, NetlinkWalk::Done, false},
        {"NLMSG_ERROR", [&](Datagram& d) { d.Add(NLMSG_ERROR, &error, sizeof error); }, NetlinkWalk::Failed,
         false},
        {"4-byte link-layer address is not a MAC",
         [&](Datagram& d) {
             // The NLMSG_DONE behind the unusable entry shows that the entry is skipped: the walk
             // goes on and ends in Done, not in Failed.
             d.Add(RTM_NEWNEIGH, shortLl.data(), shortLl.size());
             d.Add(NLMSG_DONE, nullptr, 0);
         },
         NetlinkWalk::Done, false},
        {"NUD_FAILED entry is not used",
         [&](Datagram& d) {
             // Address and MAC are the wanted ones, so only the state can rule this entry out.
             d.Add(RTM_NEWNEIGH, failed.data(), failed.size());
             d.Add(NLMSG_DONE, nullptr, 0);
         },
         NetlinkWalk::Done, false},
        {"message too short for its ndmsg",
         [&](Datagram& d) {
             // Sends 4 of the 12 ndmsg bytes with a matching nlmsg_len of 20: the message is
             // whole, but its payload is too short to read.
             d.Add(RTM_NEWNEIGH, wanted.data(), 4);
             d.Add(NLMSG_DONE, nullptr, 0);
         },
         NetlinkWalk::Done, false},
        {"other sequence and other port are skipped",
         [&](Datagram& d) {
             // Each message differs from our request in one field only, so a check of just the
             // sequence or just the port would let one through.
             d.Add(RTM_NEWNEIGH, wanted.data(), wanted.size(), kSequence + 1);
             d.Add(RTM_NEWNEIGH, wanted.data(), wanted.size(), kSequence, kPort + 1);
             d.Add(NLMSG_DONE, nullptr, 0);
         },
         NetlinkWalk::Done, false},
    };
    for (const Case& c : cases) {
        Datagram datagram;
        c.build(datagram);
        const Found found = Walk(datagram.Bytes(), datagram.Bytes().size());
        EXPECT_EQ(found.walk, c.walk) << c.name;
        EXPECT_EQ(found.mac, c.mac) << c.name;
    }
}

TEST(NetlinkParse, DatagramsThatCannotBeTrustedAreRefused) {
    const auto wanted = Neighbour("192.168.1.30", NUD_REACHABLE, 6);
    Datagram datagram;
    datagram.Add(RTM_NEWNEIGH, wanted.data(), wanted.size());
    const std::size_t size = datagram.Bytes().size();
    EXPECT_EQ(Walk(datagram.Bytes(), size, /*truncated=*/true).walk, NetlinkWalk::Failed) << "MSG_TRUNC";
    // Port 0 is the kernel's and the default sender in Walk; the message itself still carries our
    // sequence and port.
    EXPECT_EQ(Walk(datagram.Bytes(), size, false, /*sender=*/77).walk, NetlinkWalk::Failed)
        << "not the kernel";
    // nlmsg_len claims more than was received: the entry is never read.
    EXPECT_EQ(Walk(datagram.Bytes(), size - 8).walk, NetlinkWalk::Failed) << "cut short";
    // The message has 48 bytes: 16 of header, 12 of ndmsg, 8 for the address and 12 for the MAC.
    // With 40 received, the cut falls right after the MAC attribute's own header.
    EXPECT_FALSE(Walk(datagram.Bytes(), size - 8).mac);
    EXPECT_EQ(Walk(datagram.Bytes(), 10).walk, NetlinkWalk::Failed) << "less than a header";
}

TEST(NetlinkParse, LinkMessageGivesCarrierAndItsChanges) {
    std::vector<unsigned char> payload(NLMSG_ALIGN(sizeof(ifinfomsg)));
    ifinfomsg link{};
    link.ifi_index = 2;
    // IFF_RUNNING and IFF_LOWER_UP stay unset, so the carrier expected below cannot come from
    // those flags.
    link.ifi_flags = IFF_UP;
    std::memcpy(payload.data(), &link, sizeof link);
    auto attribute = [&payload](std::uint16_t type, const void* data, std::size_t length) {
        const std::size_t offset = payload.size();
        payload.resize(offset + RTA_ALIGN(RTA_LENGTH(length)));
        rtattr header{static_cast<unsigned short>(RTA_LENGTH(length)), type};
        std::memcpy(payload.data() + offset, &header, sizeof header);
        std::memcpy(payload.data() + offset + RTA_LENGTH(0), data, length);
    };
    const unsigned char carrier = 1;
    const std::uint32_t changes = 7;
    // One byte of data gives rta_len 5 but takes 8 bytes, so the change counter is found only by
    // stepping on by the aligned length.
    attribute(IFLA_CARRIER, &carrier, 1);
    attribute(IFLA_CARRIER_CHANGES, &changes, 4);
    Datagram datagram;
    datagram.Add(RTM_NEWLINK, payload.data(), payload.size());
    std::vector<nlmsghdr> aligned(datagram.Bytes().size() / sizeof(nlmsghdr) + 1);
    std::memcpy(aligned.data(), datagram.Bytes().data(), datagram.Bytes().size());

    LinkMessageState state;
    EXPECT_TRUE(ReadLinkMessage(aligned[0], 2, state));
    EXPECT_TRUE(state.carrier);
    EXPECT_EQ(state.carrierChanges, 7u);
    // The message describes interface 2, so asking for 3 must fail although its attributes are
    // valid.
    EXPECT_FALSE(ReadLinkMessage(aligned[0], 3, state)) << "another interface";
}

}  // namespace
}  // namespace qamo
