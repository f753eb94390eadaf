#include "net/LocalHost.h"

#include "net/NeighbourTable.h"
#include "net/WideText.h"
#include "net/WinsockSession.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace qamo {
namespace {

struct AdapterAddress {
    std::uint32_t address = 0;  // network order
    bool hasMac = false;
    unsigned char mac[kMacAddressLength] = {};
};

// Skip what the address list does not need: anycast, multicast, DNS servers,
// friendly names (0x2E).
constexpr ULONG kAdapterFlags =
    GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER | GAA_FLAG_SKIP_FRIENDLY_NAME;

// The IPv4 unicast addresses of every adapter but the loopback one, adapters
// in the order the system lists them, each adapter's addresses in its own
// order, adapters that are down included. Empty after three failed tries.
std::vector<AdapterAddress> ListAdapterAddresses() {
    std::vector<AdapterAddress> result;
    ULONG size = 16384;  // one try suffices on ordinary PCs
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[size]);
        if (!buffer) {
            continue;
        }
        auto* adapters = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.get());
        // After ERROR_BUFFER_OVERFLOW, size holds what is needed.
        if (::GetAdaptersAddresses(AF_UNSPEC, kAdapterFlags, nullptr, adapters, &size) != NO_ERROR) {
            continue;
        }
        for (const IP_ADAPTER_ADDRESSES* adapter = adapters; adapter != nullptr; adapter = adapter->Next) {
            if (adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK) {
                continue;
            }
            for (const IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress; unicast != nullptr;
                 unicast = unicast->Next) {
                const sockaddr* socketAddress = unicast->Address.lpSockaddr;
                if (socketAddress == nullptr || socketAddress->sa_family != AF_INET) {
                    continue;
                }
                AdapterAddress entry;
                entry.address = reinterpret_cast<const sockaddr_in*>(socketAddress)->sin_addr.s_addr;
                entry.hasMac = adapter->PhysicalAddressLength == kMacAddressLength;
                if (entry.hasMac) {
                    std::copy(adapter->PhysicalAddress, adapter->PhysicalAddress + kMacAddressLength,
                              entry.mac);
                }
                result.push_back(entry);
            }
        }
        return result;
    }
    return result;
}

// The adapter a link state is read for: its interface index and name.
struct LinkAdapter {
    bool found = false;
    IF_INDEX index = 0;
    std::string name;
};

bool SubnetHolds(const IP_ADAPTER_UNICAST_ADDRESS& unicast, std::uint32_t address, std::uint32_t target) {
    const unsigned length = unicast.OnLinkPrefixLength;
    if (length == 0 || length > 32) {
        return false;
    }
    const std::uint32_t mask = htonl(length == 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> length));
    return (address & mask) == (target & mask);
}

// The adapter that owns target, else the first one (loopback excepted)
// whose subnet holds it.
LinkAdapter FindLinkAdapter(std::uint32_t target) {
    constexpr ULONG kFlags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    ULONG size = 16384;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[size]);
        if (!buffer) {
            continue;
        }
        auto* adapters = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.get());
        if (::GetAdaptersAddresses(AF_INET, kFlags, nullptr, adapters, &size) != NO_ERROR) {
            continue;
        }
        LinkAdapter holding;
        for (const IP_ADAPTER_ADDRESSES* adapter = adapters; adapter != nullptr; adapter = adapter->Next) {
            for (const IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress; unicast != nullptr;
                 unicast = unicast->Next) {
                const sockaddr* socketAddress = unicast->Address.lpSockaddr;
                if (socketAddress == nullptr || socketAddress->sa_family != AF_INET) {
                    continue;
                }
                const std::uint32_t address =
                    reinterpret_cast<const sockaddr_in*>(socketAddress)->sin_addr.s_addr;
                const bool owns = address == target;
                if (owns || (!holding.found && adapter->IfType != IF_TYPE_SOFTWARE_LOOPBACK &&
                             SubnetHolds(*unicast, address, target))) {
                    LinkAdapter chosen{true, adapter->IfIndex,
                                       adapter->FriendlyName ? Utf8FromWide(adapter->FriendlyName) : ""};
                    if (owns) {
                        return chosen;
                    }
                    holding = chosen;
                }
            }
        }
        return holding;
    }
    return {};
}

std::string DottedText(std::uint32_t address) {
    in_addr value{};
    value.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET, &value, text, sizeof text) ? text : "";
}

}  // namespace

std::string GetLocalHostName() {
    const WinsockSession winsock;
    if (!winsock.IsStarted()) {
        return {};
    }
    wchar_t name[260] = {};
    if (::GetHostNameW(name, 259) != 0) {
        return {};
    }
    return Utf8FromWide(name);
}

std::string GetLocalIPv4Addresses() {
    std::string result;
    for (const AdapterAddress& entry : ListAdapterAddresses()) {
        if (!result.empty()) {
            result += '|';
        }
        result += DottedText(entry.address);
    }
    return result;
}

// SendARP cannot be cut short, so a cancel has nothing to end here; it is
// asked only for hosts that have just answered an echo request.
bool LookupMacAddress(const std::string& address, std::string& mac, CancelHandle, SweepActivity* sweeps) {
    const IPAddr target = inet_addr(address.c_str());
    if (target == INADDR_NONE || target == INADDR_ANY) {
        return false;
    }
    // SendARP asks the network and fills the neighbour table, and answers
    // this PC's own addresses with their adapter's hardware address.
    ULONG bytes[2] = {};  // 8 bytes, of which 6 are used
    ULONG length = kMacAddressLength;
    if (::SendARP(target, 0, bytes, &length) == NO_ERROR && length >= kMacAddressLength) {
        mac = FormatMacAddress(reinterpret_cast<const unsigned char*>(bytes));
        return true;
    }
    // Where it is not supported (ERROR_NOT_SUPPORTED) or finds nothing, the
    // table may still hold the entry that the echo request before made the
    // system resolve. Not beside a sweep's echo requests: see
    // net/SweepActivity.h.
    if (sweeps != nullptr) {
        sweeps->WaitUntilIdle();
    }
    unsigned char neighbour[kMacAddressLength] = {};
    if (FindNeighbourMac(target, neighbour)) {
        mac = FormatMacAddress(neighbour);
        return true;
    }
    // Never in that table: one of this PC's own addresses. Asked last, as
    // listing the adapters costs more than the table.
    for (const AdapterAddress& entry : ListAdapterAddresses()) {
        if (entry.address == target) {
            if (!entry.hasMac) {
                return false;
            }
            mac = FormatMacAddress(entry.mac);
            return true;
        }
    }
    return false;
}

LinkState ReadLinkState(const std::string& address) {
    const std::uint32_t target = inet_addr(address.c_str());
    if (target == INADDR_NONE || target == INADDR_ANY) {
        return {};
    }
    const LinkAdapter adapter = FindLinkAdapter(target);
    if (!adapter.found) {
        return {};
    }
    MIB_IF_ROW2 row{};
    row.InterfaceIndex = adapter.index;
    if (::GetIfEntry2(&row) != NO_ERROR) {
        return {};
    }
    LinkState state;
    state.known = true;
    state.interfaceName = adapter.name.empty() ? Utf8FromWide(row.Alias) : adapter.name;
    // Up and connected: an adapter that is down, disabled or unplugged (or
    // waiting for its medium) carries nothing.
    state.carrier =
        row.OperStatus == IfOperStatusUp && row.MediaConnectState != MediaConnectStateDisconnected;
    // Windows counts no carrier changes; the time the interface last changed
    // its state (hundredths of a second since start) changes with each loss
    // and return, which is all the comparison needs.
    MIB_IFROW oldRow{};
    oldRow.dwIndex = adapter.index;
    if (::GetIfEntry(&oldRow) == NO_ERROR) {
        state.carrierChanges = oldRow.dwLastChange;
    }
    return state;
}

}  // namespace qamo
