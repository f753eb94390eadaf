#include "net/NeighbourTable_windows.h"

#include "net/Ipv4Address.h"
#include "net/MacAddress.h"

#include <winsock2.h>
#include <ws2ipdef.h>
#include <windows.h>
#include <iphlpapi.h>
#include <ipifcons.h>
#include <netioapi.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <unordered_set>

namespace qamo {
namespace {

class NeighbourTableOwner {
public:
    ~NeighbourTableOwner() {
        if (m_table != nullptr) ::FreeMibTable(m_table);
    }
    PMIB_IPNET_TABLE2* Out() { return &m_table; }
    const MIB_IPNET_TABLE2* Get() const { return m_table; }

private:
    PMIB_IPNET_TABLE2 m_table = nullptr;
};

// Probe, delay, stale, reachable and permanent entries carry a hardware
// address; incomplete and unreachable ones do not.
bool IsUsable(NL_NEIGHBOR_STATE state) { return state >= NlnsProbe && state <= NlnsPermanent; }

// A device's own hardware address: neither zero nor a group address
// (broadcast, multicast: the low bit of the first byte).
bool IsDeviceMac(const unsigned char* mac) {
    if ((mac[0] & 0x01) != 0) return false;
    return std::any_of(mac, mac + kMacAddressLength, [](unsigned char byte) { return byte != 0; });
}

bool IsDeviceAddress(std::uint32_t hostOrder) {
    const std::uint32_t first = hostOrder >> 24;
    return hostOrder != 0 && first != 127 && first < 224;  // not multicast, class E or broadcast
}

bool IsRealInterface(const NET_LUID& luid) {
    const auto type = luid.Info.IfType;
    return type != IF_TYPE_SOFTWARE_LOOPBACK && type != IF_TYPE_TUNNEL;
}

}  // namespace

std::optional<std::vector<ReachableNeighbour>> ReadReachableNeighbours() {
    NeighbourTableOwner table;
    if (::GetIpNetTable2(AF_INET, table.Out()) != NO_ERROR || table.Get() == nullptr) return std::nullopt;
    std::vector<ReachableNeighbour> entries;
    for (ULONG i = 0; i < table.Get()->NumEntries; ++i) {
        const MIB_IPNET_ROW2& row = table.Get()->Table[i];
        if (row.Address.si_family != AF_INET || row.State != NlnsReachable ||
            row.PhysicalAddressLength != kMacAddressLength || !IsDeviceMac(row.PhysicalAddress) ||
            !IsRealInterface(row.InterfaceLuid))
            continue;
        const Ipv4Address address = Ipv4Address::FromNetworkOrder(row.Address.Ipv4.sin_addr.s_addr);
        if (!IsDeviceAddress(address.ToHostOrder())) continue;
        entries.push_back({address.ToText(), FormatMacAddress(row.PhysicalAddress)});
    }
    return entries;
}

bool FindNeighbourMac(std::uint32_t address, unsigned char mac[6]) {
    NeighbourTableOwner table;
    if (::GetIpNetTable2(AF_INET, table.Out()) != NO_ERROR || table.Get() == nullptr) {
        return false;
    }
    for (ULONG i = 0; i < table.Get()->NumEntries; ++i) {
        const MIB_IPNET_ROW2& row = table.Get()->Table[i];
        if (row.Address.si_family == AF_INET && row.Address.Ipv4.sin_addr.s_addr == address &&
            row.PhysicalAddressLength == 6 && IsUsable(row.State)) {
            std::copy(row.PhysicalAddress, row.PhysicalAddress + 6, mac);
            return true;
        }
    }
    return false;
}

namespace {

// Directly connected: ARP reaches it (the best route has no gateway).
bool IsOnLink(std::uint32_t address) {
    MIB_IPFORWARDROW route{};
    return ::GetBestRoute(address, 0, &route) == NO_ERROR && route.dwForwardType == MIB_IPROUTE_TYPE_DIRECT;
}

// SendARP waits up to about three seconds for a silent address: this many
// are asked at once.
constexpr std::size_t kArpAskers = 32;

// Asks each on-link address by SendARP, kArpAskers at a time: 1 where its
// device answered (not a vector<bool>: the askers write beside each other).
std::vector<unsigned char> AskByArp(const std::vector<std::uint32_t>& addresses) {
    std::vector<unsigned char> answers(addresses.size(), 0);
    std::atomic<std::size_t> next{0};
    const auto ask = [&] {
        for (std::size_t i = next++; i < addresses.size(); i = next++) {
            if (addresses[i] == 0 || !IsOnLink(addresses[i])) continue;
            ULONG mac[2] = {};
            ULONG length = kMacAddressLength;
            // Under Wine a stub: ERROR_NOT_SUPPORTED, the table answers.
            answers[i] = ::SendARP(addresses[i], 0, mac, &length) == NO_ERROR && length == kMacAddressLength;
        }
    };
    {
        std::vector<std::jthread> askers;  // joined before the answers are handed on
        for (std::size_t i = 1; i < std::min(kArpAskers, addresses.size()); ++i) askers.emplace_back(ask);
        ask();
    }
    return answers;
}

}  // namespace

std::vector<bool> ReachableNeighbours(const std::vector<std::uint32_t>& addresses) {
    std::vector<bool> reachable(addresses.size(), false);
    const std::vector<unsigned char> asked = AskByArp(addresses);
    for (std::size_t i = 0; i < addresses.size(); ++i) reachable[i] = asked[i] != 0;
    if (std::all_of(reachable.begin(), reachable.end(), [](bool answered) { return answered; }))
        return reachable;
    NeighbourTableOwner table;
    if (::GetIpNetTable2(AF_INET, table.Out()) != NO_ERROR || table.Get() == nullptr) return reachable;
    std::unordered_set<std::uint32_t> confirmed;
    for (ULONG i = 0; i < table.Get()->NumEntries; ++i) {
        const MIB_IPNET_ROW2& row = table.Get()->Table[i];
        // Only a reachable entry says the device answered lately; a stale
        // one may be minutes old.
        if (row.Address.si_family == AF_INET && row.PhysicalAddressLength == 6 && row.State == NlnsReachable)
            confirmed.insert(row.Address.Ipv4.sin_addr.s_addr);
    }
    // Also for an address silent to SendARP: an answer to the echo's own
    // ARP a moment ago (a lost frame since) still says it is in use.
    for (std::size_t i = 0; i < addresses.size(); ++i)
        if (!reachable[i]) reachable[i] = confirmed.count(addresses[i]) != 0;
    return reachable;
}

}  // namespace qamo
