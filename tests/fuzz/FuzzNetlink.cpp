// The netlink reader with whatever a datagram may hold: it must stay inside
// the bytes received, whatever the lengths in the headers say.
#include "net/Netlink.h"

#include <linux/neighbour.h>
#include <linux/rtnetlink.h>

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte picks the receive's flags; the rest is the datagram, in
    // storage of exactly its size (operator new aligns it for nlmsghdr), so
    // that reading past it is caught.
    const bool truncated = (data[0] & 1) != 0;
    const std::uint32_t sender = (data[0] & 2) != 0 ? 77 : 0;
    const std::size_t received = size - 1;
    const auto datagram = std::make_unique<std::uint8_t[]>(received);
    if (received != 0) std::memcpy(datagram.get(), data + 1, received);
    const qamo::NetlinkExpected expected{1, 4242};
    unsigned char mac[6];
    qamo::LinkMessageState link;
    qamo::WalkNetlinkDatagram(datagram.get(), received, truncated, sender, expected,
                              [&](const nlmsghdr& message) {
                                  qamo::ReadNeighbourMessage(message, 0x0101A8C0, mac);
                                  qamo::ReadLinkMessage(message, 2, link);
                                  return false;
                              });
    return 0;
}
