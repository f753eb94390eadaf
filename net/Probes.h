// The seam between the tool's logic and the network: every probe the searches,
// the server test and the local address table make goes through this
// interface. SystemProbes (net/SystemProbes.h) sends real packets; the tests
// hand in a scripted fake instead.
#pragma once

#include "net/EchoSweep.h"
#include "net/HostName.h"

#include <cstdint>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

namespace qamo {

// The link of the interface a search goes out on. A search whose link went
// down meanwhile reports answering hosts as free; comparing the state before
// and after tells (scan/LinkCheck.h).
struct LinkState {
    bool known = false;  // false: no such interface, or the platform cannot tell
    std::string interfaceName;
    bool carrier = false;
    // Changes with every loss and return of the carrier (Linux: their count;
    // Windows: when the interface last changed its state).
    std::uint32_t carrierChanges = 0;
};

// Ping's code for a request that could not be sent at all: no route to the
// address (ENETUNREACH), no usable socket. Like -1 it means "no answer", but a
// search in which every request ended so has learnt nothing about the
// addresses (scan/EchoTally.h).
inline constexpr int kEchoNotSent = -2;

// What asking a silent address once more found (Probes::ConfirmSilence).
enum class Silence : std::uint8_t {
    Confirmed,     // it stayed silent to every try: nobody seems to use it
    ArpAnswered,   // a device answered ARP but not echo (a firewall): in use
    EchoAnswered,  // it answered an echo request after all (a lost frame before): in use
    NotAsked,      // the requests did not leave, an error came, or the check was stopped: unknown
};

struct SilenceCheck {
    Silence silence = Silence::NotAsked;
    std::string mac;          // the MAC that answered ARP, where one did
    std::string conflictMac;  // a second MAC that answered for the address too
};

// Thrown by a probe whose sender is gone (the probe helper died, stopped or
// no longer answers): no later answer could be trusted, and silence from it
// would make addresses look free. No search step may turn it into a record's
// outcome; it ends the search as a failure with its message.
class ProbesLost : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Probes {
public:
    Probes() = default;
    // A copy pings through itself, not through the original.
    Probes(const Probes&) : m_eachInTurn(*this) {}
    Probes& operator=(const Probes&) { return *this; }
    virtual ~Probes() = default;

    // One ICMP echo request: 1 answered, 0 no answer within timeoutMs,
    // kEchoNotSent when it could not be sent, -1 any other outcome (an
    // unreachable message, a cancelled wait).
    virtual int Ping(const std::string& address, std::uint32_t timeoutMs) = 0;
    // Reverse name of address; name is emptied first and filled on success.
    virtual bool ResolveHostName(const std::string& address, std::string& name) = 0;
    // The name a host without a reverse name gives itself when asked
    // directly (NetBIOS node status, multicast DNS; net/LocalNameQuery.h),
    // with its source; empty when it gives none. Waits a few hundred
    // milliseconds at most.
    virtual HostName AskHostForName(const std::string& address) = 0;
    // True when a TCP connection to port (decimal text, 1..65500) succeeded.
    virtual bool TestTcpPort(const std::string& address, const std::string& port) = 0;
    // MAC of address as "%02X:%02X:%02X:%02X:%02X:%02X"; mac untouched on failure.
    virtual bool LookupMacAddress(const std::string& address, std::string& mac) = 0;
    // This PC's host name, or empty.
    virtual std::string GetLocalHostName() = 0;
    // This PC's IPv4 addresses joined with "|", or empty.
    virtual std::string GetLocalIPv4Addresses() = 0;
    // False when this process may send no echo request at all (neither an
    // ICMP datagram socket nor a raw socket is allowed): a search would then
    // report every address as free.
    virtual bool CanSendEchoRequests() { return true; }
    // The link of the interface that owns address, or whose subnet holds it.
    virtual LinkState GetLinkState(const std::string& address) {
        (void)address;
        return {};
    }
    // The engine that sends many echo requests at once (net/EchoSweep.h),
    // for the parallel searches. By default one that calls Ping one address
    // after the other: the same outcomes, no speed. Must not be used by two
    // searches at the same time.
    virtual EchoSweep& EchoSweeper() { return m_eachInTurn; }
    // For each of addresses, which did not answer an echo request: its
    // device answered ARP lately (it drops echo requests). For sweep engines
    // that do not learn this themselves; read after a sweep has ended. Empty:
    // not known.
    virtual std::vector<bool> AnsweredArpLately(const std::vector<std::string>& addresses) {
        (void)addresses;
        return {};
    }
    // Asks addresses that did not answer their echo request once more, with
    // the confirming tries of the sweep engine (several ARP requests with a
    // back-off on-link, several echo requests off-link), all at once; one
    // check per address, in order. Silence::Confirmed only for an address
    // that stayed silent to every try. The free search calls it for the
    // addresses it is about to call free, the one-at-a-time range scan to
    // learn which silent addresses answer ARP. By default sweeps of
    // EchoSweeper(), the still silent addresses asked again in rounds (a
    // sweep of silent addresses measures no loss and gives its fewest tries),
    // then AnsweredArpLately for engines that learn ARP only afterwards; a
    // stop ends it, the addresses are then NotAsked.
    virtual std::vector<SilenceCheck> ConfirmSilence(const std::vector<std::string>& addresses,
                                                     std::uint32_t timeoutMs, std::stop_token stop);
    // Ends the probes under way at once and fails every later one (Ping -1,
    // the others false) until Resume(): the windows call it when a command
    // is stopped. Thread-safe. Probes without a cancel of their own ignore
    // it; the searches still stop between addresses.
    virtual void Cancel() {}
    // Undoes Cancel() once nothing probes any more (the command has ended).
    virtual void Resume() {}

private:
    PingEachInTurn m_eachInTurn{*this};
};

}  // namespace qamo
