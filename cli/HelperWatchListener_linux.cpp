/*
 * Turns what the probe helper hears on one interface into sightings for the watch. Listen picks
 * the interface, takes a helper, and then blocks while SightingOfHeard converts each reply for
 * onHeard, until a stop, a refusal or a failure ends it. The interface functions share one filter:
 * an entry must be up and not loopback.
 */
#include "cli/HelperWatchListener.h"

#include "net/AnnouncementFrame.h"
#include "net/CancelEvent.h"
#include "net/Ipv4Address.h"
#include "net/Ipv4Interfaces.h"
#include "net/MacAddress.h"
#include "net/ProbeHelperLink.h"

#include <arpa/inet.h>
#include <net/if.h>

namespace qamo {

namespace {

int PrefixLength(std::uint32_t netmaskNetworkOrder) { return __builtin_popcount(ntohl(netmaskNetworkOrder)); }

bool Usable(const Ipv4InterfaceAddress& entry) {
    return (entry.flags & IFF_LOOPBACK) == 0 && (entry.flags & IFF_UP) != 0;
}

}  // namespace

std::vector<LocalNetwork> LocalNetworksOfThisPc() {
    std::vector<LocalNetwork> networks;
    for (const Ipv4InterfaceAddress& entry : ListIpv4InterfaceAddresses())
        if (Usable(entry)) networks.push_back({ntohl(entry.address), PrefixLength(entry.netmask)});
    return networks;
}

unsigned WatchInterfaceIndex(const std::string& address) {
    in_addr wanted{};
    const bool known = inet_pton(AF_INET, address.c_str(), &wanted) == 1;
    unsigned first = 0;
    for (const Ipv4InterfaceAddress& entry : ListIpv4InterfaceAddresses()) {
        if (!Usable(entry)) continue;
        if (known && (entry.address & entry.netmask) == (wanted.s_addr & entry.netmask))
            return entry.interfaceIndex;
        if (first == 0) first = entry.interfaceIndex;
    }
    return first;
}

std::optional<WatchSighting> SightingOfHeard(const probe::Reply& heard) {
    if (heard.type != probe::ReplyType::Heard) return std::nullopt;
    WatchSighting sighting;
    const auto kind = static_cast<AnnouncementKind>(heard.heardKind);
    const bool arp = kind == AnnouncementKind::ArpProbe || kind == AnnouncementKind::ArpAnnouncement ||
                     kind == AnnouncementKind::ArpOther;
    sighting.source = arp ? WatchSource::Arp : WatchSource::Dhcp;
    sighting.mac = FormatMacAddress(heard.mac.data());
    sighting.claims = heard.heardAddress != 0;
    sighting.ip =
        Ipv4Address::FromNetworkOrder(heard.heardAddress != 0 ? heard.heardAddress : heard.heardRequested)
            .ToText();
    if (heard.heardAddress == 0 && heard.heardRequested == 0) sighting.ip.clear();
    sighting.name = heard.hostName;
    sighting.vendorClass = heard.vendorClass;
    return sighting;
}

bool HelperWatchListener::Listen(const std::function<void(const WatchSighting&)>& onHeard,
                                 std::stop_token stop, std::string& problem) {
    const unsigned interfaceIndex = WatchInterfaceIndex(m_nearAddress);
    if (interfaceIndex == 0) {
        problem = "Mithören nicht möglich: keine Netzwerkschnittstelle gefunden.";
        return false;
    }
    std::string error;
    std::unique_ptr<ProbeHelperLink> link = m_probes.TakeListeningHelper(error);
    if (!link) {
        problem = "Mithören nicht möglich: " + error + ".";
        return false;
    }
    const CancelEvent cancel;
    // If the stop was requested earlier, the callback runs right here, so the Listen below starts
    // with the event already raised. cancel must be declared first: it is then destroyed after the
    // callback that refers to it.
    const std::stop_callback onStop(stop, [&cancel] { cancel.Raise(); });
    const auto end = link->Listen(
        interfaceIndex,
        [&](const probe::Reply& heard) {
            if (const auto sighting = SightingOfHeard(heard)) onHeard(*sighting);
        },
        cancel.Handle());
    switch (end) {
    case ProbeHelperLink::ListenEnd::Cancelled:
        // A requested stop is the only end that counts as success; problem stays untouched.
        return true;
    case ProbeHelperLink::ListenEnd::Refused:
        problem =
            "Mithören nicht möglich: der Hilfsprozess hat keinen Empfangs-Socket (Berechtigung "
            "CAP_NET_RAW fehlt) oder die Schnittstelle fehlt; die Sweeps laufen weiter.";
        return false;
    case ProbeHelperLink::ListenEnd::Failed:
        break;
    }
    problem = "Mithören beendet: der Hilfsprozess antwortet nicht mehr.";
    return false;
}

}  // namespace qamo
