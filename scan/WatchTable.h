// The watch mode's memory: every host seen since the watch began, keyed by
// its MAC (and by its address where the MAC is not known), and what each new
// sighting changes about it. Sightings come from the range's re-sweeps and
// from what devices announce on the wire (ARP, DHCP); each one that tells
// something new becomes an event: a host is new, is gone (a sweep of its
// address had no answer), or changed (a known MAC with a new address, or a
// second MAC claiming a known address: a possible address conflict).
// No clock and no network: the caller passes the time of each sighting in,
// so the rules are tested on a fake clock. Used by the command line's watch
// and by both windows through present/.
#pragma once

#include "scan/HostRecord.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qamo {

using WatchTime = std::chrono::system_clock::time_point;

// How a host was seen.
enum class WatchSource {
    Sweep,      // answered the range's re-sweep (echo or ARP)
    Arp,        // heard: an ARP probe, announcement or gratuitous ARP
    Dhcp,       // heard: a DHCP DISCOVER or REQUEST
    Neighbour,  // this PC's neighbour table (Windows, between sweeps)
};

// "Sweep", "ARP", "DHCP", "Nachbartabelle".
const char* WatchSourceWord(WatchSource source);

struct WatchSighting {
    WatchSource source = WatchSource::Sweep;
    std::string ip;           // dotted; may be empty (a DISCOVER that asks for none)
    std::string mac;          // "02:3A:7D:00:00:09"; may be empty (a sweep without ARP)
    std::string name;         // reverse name or DHCP host name, already bounded and checked
    std::string vendorClass;  // DHCP vendor class, already bounded and checked
    // The sender uses ip itself (an ARP announcement or answer, a sweep's
    // answer). An ARP probe or a DHCP request only asks for it: it fills in
    // the address but is never taken for a conflict.
    bool claims = true;
};

struct WatchHost {
    std::string ip;
    std::string mac;
    std::string name;
    std::string vendorClass;
    WatchSource source = WatchSource::Sweep;  // how it was seen last
    WatchTime firstSeen{};
    WatchTime lastSeen{};
    bool gone = false;     // silent since the sweep after lastSeen
    bool device = false;   // the maker's MAC prefix
    bool outside = false;  // its address lies in none of this PC's networks
    // The device-service test of a maker device: -1 not tested, 0 closed, 1 open.
    int service = -1;
    // The other MAC this host's address conflict was last reported with.
    std::string conflictWith;

    bool operator==(const WatchHost&) const = default;
};

enum class WatchEventKind { New, Gone, Changed };

// "neu", "weg", "geändert".
const char* WatchEventWord(WatchEventKind kind);

enum class WatchChange {
    None,
    Address,   // a known MAC now uses another address (previous: the old one, may be empty)
    Mac,       // a silent host's address now answers with another MAC (previous: the old MAC)
    Conflict,  // a second MAC claims an address a present host uses (previous: that host's MAC)
    Name,      // a host told a (new) name
    Service,   // a maker device heard earlier got its service test
};

struct WatchEvent {
    WatchEventKind kind = WatchEventKind::New;
    WatchChange change = WatchChange::None;
    WatchTime time{};
    WatchHost host;  // as it is after the event
    std::string previous;

    bool operator==(const WatchEvent&) const = default;
};

// One IPv4 network of this PC: an address and its prefix length.
struct LocalNetwork {
    std::uint32_t address = 0;  // host order
    int prefixLength = 24;

    bool operator==(const LocalNetwork&) const = default;
};

// The network of a "a.b.c.d/n" or plain "a.b.c.d" (then /24) text.
std::optional<LocalNetwork> ParseLocalNetwork(const std::string& text);
// A /24 around each address of this PC's table (when the real prefix
// lengths are not known).
std::vector<LocalNetwork> NetworksAround(const LocalAddressTable& table);
// "10.0.0.0/24" (the network's own address).
std::string LocalNetworkText(const LocalNetwork& network);
// True when ip (dotted) lies in none of networks. An empty or unreadable
// address is never outside; with no networks known, nothing is.
bool OutsideNetworks(const std::string& ip, const std::vector<LocalNetwork>& networks);

class WatchTable {
public:
    // networks: this PC's own; deviceMacPrefix: "02:3a:7d" (any case).
    WatchTable(std::vector<LocalNetwork> networks, std::string deviceMacPrefix);

    // What the sighting changes, as events (none when it tells nothing new;
    // lastSeen is updated all the same).
    std::vector<WatchEvent> Sighted(const WatchSighting& sighting, WatchTime now);

    // An address that answered a sweep, with the MAC that answered (empty
    // when the sweep learnt none).
    struct Answer {
        std::string ip;
        std::string mac;
    };
    // A sweep of first..last (dotted, inclusive) has ended; answered holds
    // what answered it (their sightings were passed already). Every present
    // host with an address in the range that did not answer - at its
    // address, with its MAC where both are known - is gone. Hosts outside the
    // range are never swept, so never gone by it.
    std::vector<WatchEvent> SweepEnded(const std::string& first, const std::string& last,
                                       const std::vector<Answer>& answered, WatchTime now);

    // Present maker devices inside this PC's networks whose service was not
    // tested yet (their addresses).
    std::vector<std::string> UntestedDevices() const;
    // The service test of the present host at ip; the Service event, or
    // nothing when no present host has that address.
    std::optional<WatchEvent> ServiceTested(const std::string& ip, bool open, WatchTime now);

    // Every host in the order first seen.
    const std::vector<WatchHost>& Hosts() const { return m_hosts; }
    const std::vector<LocalNetwork>& Networks() const { return m_networks; }

private:
    WatchHost* FindByMac(const std::string& mac);
    WatchHost* FindPresentAt(const std::string& ip, const WatchHost* besides);
    WatchEvent Event(WatchEventKind kind, WatchChange change, const WatchHost& host, WatchTime now,
                     std::string previous = {}) const;
    void Place(WatchHost& host, const std::string& ip);

    std::vector<LocalNetwork> m_networks;
    std::string m_deviceMacPrefix;
    std::vector<WatchHost> m_hosts;
};

}  // namespace qamo
