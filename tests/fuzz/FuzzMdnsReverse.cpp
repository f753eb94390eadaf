// The multicast-DNS answer reader with whatever a LAN host sends back: it
// must stay inside the datagram and end, whatever its counts, lengths and
// compression pointers say, and a name it takes fits the wire form's 255
// bytes. The datagram lies in storage of exactly its size, so that reading
// past it is caught.
#include "net/DnsWireName.h"
#include "net/MdnsReverseQuery.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto datagram = std::make_unique<std::uint8_t[]>(size);
    if (size != 0) std::memcpy(datagram.get(), data, size);
    const std::span<const std::uint8_t> bytes(datagram.get(), size);
    const std::array<std::uint8_t, 4> address = {192, 168, 1, 91};
    const auto name = qamo::ParseMdnsReverseResponse(bytes, 0, address);
    if (name && (name->empty() || name->size() > qamo::kMaxDnsWireName)) __builtin_trap();
    // Names anywhere in the datagram, as a pointer may lead to any of them.
    for (std::size_t offset = 0; offset < size; ++offset) (void)qamo::ReadDnsWireName(bytes, offset);
    return 0;
}
