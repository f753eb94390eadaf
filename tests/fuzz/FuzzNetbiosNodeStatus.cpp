// The NetBIOS node status reader with whatever a LAN host sends back: it
// must stay inside the datagram, whatever its counts and lengths say, and a
// name it takes is at most the 15 bytes of a NetBIOS name. The datagram lies
// in storage of exactly its size, so that reading past it is caught.
#include "net/NetbiosNodeStatus.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto datagram = std::make_unique<std::uint8_t[]>(size);
    if (size != 0) std::memcpy(datagram.get(), data, size);
    const std::span<const std::uint8_t> bytes(datagram.get(), size);
    // The id the datagram carries, so that the reader goes past the header.
    const auto id = size >= 2 ? static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]) : std::uint16_t{0};
    const auto name = qamo::ParseNodeStatusResponse(bytes, id);
    if (name && (name->empty() || name->size() > 15)) __builtin_trap();
    return 0;
}
