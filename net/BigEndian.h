// 16-bit fields in network byte order, as the ICMP and ARP packets of net/
// carry them (EchoPacket.cpp, ArpRequest_linux.cpp).
#pragma once

#include <cstdint>

namespace qamo {

inline std::uint16_t ReadBigEndian16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

inline void WriteBigEndian16(unsigned char* bytes, std::uint16_t value) {
    bytes[0] = static_cast<unsigned char>(value >> 8);
    bytes[1] = static_cast<unsigned char>(value);
}

}  // namespace qamo
