// Address blocks in the prefix notation the network tools share
// ("192.168.1.0/24"): `qamo-ip scan` takes one instead of FIRST LAST and
// scans the block's host addresses.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qamo {

// The host addresses of a block, as numbers (first <= last).
struct AddressBlockHosts {
    std::uint32_t first = 0;
    std::uint32_t last = 0;

    bool operator==(const AddressBlockHosts&) const = default;
};

// True when text is meant as a block (it holds a '/').
bool IsAddressBlockText(std::string_view text);

// "A.B.C.D/N" with a strict address (Ipv4Address::Parse, net/Ipv4Address.h) and N 0..32 in plain
// digits. The address may be any one inside the block, as with the usual
// tools. Up to /30 the network and broadcast addresses are left out; a /31
// has two hosts and a /32 the one address. Nothing when text is no block.
std::optional<AddressBlockHosts> ParseAddressBlock(std::string_view text);

}  // namespace qamo
