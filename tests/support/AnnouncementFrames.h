// Builds the packets a device sends when it comes up, as they follow the
// Ethernet header: an ARP probe, announcement or ordinary request, and a
// DHCP DISCOVER or REQUEST inside IPv4 and UDP. For the parser tests and the
// lab's announcing tool (tests/lab/announce.cpp). Addresses in dotted text,
// MACs as six bytes.
#pragma once

#include <arpa/inet.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qamo::testframes {

using Mac = std::array<unsigned char, 6>;

inline std::uint32_t Address(const std::string& dotted) {
    in_addr address{};
    inet_pton(AF_INET, dotted.c_str(), &address);
    return address.s_addr;
}

inline void Put16(std::vector<unsigned char>& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<unsigned char>(value >> 8);
    bytes[at + 1] = static_cast<unsigned char>(value & 0xFF);
}

inline void PutAddress(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t networkOrder) {
    const auto* raw = reinterpret_cast<const unsigned char*>(&networkOrder);
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = raw[i];
}

// operation 1 request, 2 reply.
inline std::vector<unsigned char> ArpPacket(const Mac& sender, const std::string& senderIp,
                                            const std::string& targetIp, std::uint16_t operation = 1) {
    std::vector<unsigned char> bytes(28, 0);
    Put16(bytes, 0, 1);
    Put16(bytes, 2, 0x0800);
    bytes[4] = 6;
    bytes[5] = 4;
    Put16(bytes, 6, operation);
    for (int i = 0; i < 6; ++i) bytes[8 + static_cast<std::size_t>(i)] = sender[static_cast<std::size_t>(i)];
    PutAddress(bytes, 14, Address(senderIp));
    PutAddress(bytes, 24, Address(targetIp));
    return bytes;
}

struct DhcpFields {
    std::uint8_t messageType = 1;  // 1 DISCOVER, 3 REQUEST
    std::string requested;         // option 50, empty: none
    std::string hostName;          // option 12, empty: none
    std::string vendorClass;       // option 60, empty: none
    std::string clientAddress = "0.0.0.0";
};

// The DHCP message from 0.0.0.0:68 to 255.255.255.255:67.
inline std::vector<unsigned char> DhcpPacket(const Mac& client, const DhcpFields& fields) {
    std::vector<unsigned char> bootp(240, 0);
    bootp[0] = 1;
    bootp[1] = 1;
    bootp[2] = 6;
    bootp[4] = 0x12;  // transaction id
    PutAddress(bootp, 12, Address(fields.clientAddress));
    for (int i = 0; i < 6; ++i) bootp[28 + static_cast<std::size_t>(i)] = client[static_cast<std::size_t>(i)];
    bootp[236] = 99;
    bootp[237] = 130;
    bootp[238] = 83;
    bootp[239] = 99;
    const auto option = [&](std::uint8_t code, const std::string& value) {
        bootp.push_back(code);
        bootp.push_back(static_cast<unsigned char>(value.size()));
        bootp.insert(bootp.end(), value.begin(), value.end());
    };
    option(53, std::string(1, static_cast<char>(fields.messageType)));
    if (!fields.requested.empty()) {
        const std::uint32_t address = Address(fields.requested);
        option(50, std::string(reinterpret_cast<const char*>(&address), 4));
    }
    if (!fields.hostName.empty()) option(12, fields.hostName);
    if (!fields.vendorClass.empty()) option(60, fields.vendorClass);
    bootp.push_back(255);

    std::vector<unsigned char> packet(28, 0);
    packet[0] = 0x45;
    Put16(packet, 2, static_cast<std::uint16_t>(28 + bootp.size()));
    packet[8] = 64;
    packet[9] = 17;
    PutAddress(packet, 12, 0);
    PutAddress(packet, 16, 0xFFFFFFFFU);
    // IPv4 header checksum.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 20; i += 2) sum += static_cast<std::uint32_t>(packet[i] << 8 | packet[i + 1]);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    Put16(packet, 10, static_cast<std::uint16_t>(~sum & 0xFFFF));
    Put16(packet, 20, 68);
    Put16(packet, 22, 67);
    Put16(packet, 24, static_cast<std::uint16_t>(8 + bootp.size()));  // UDP checksum 0: none
    packet.insert(packet.end(), bootp.begin(), bootp.end());
    return packet;
}

}  // namespace qamo::testframes
