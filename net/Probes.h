// The seam between the tool's logic and the network: every probe the searches,
// the server test and the local address table make goes through this
// interface. SystemProbes (net/SystemProbes.h) sends real packets; the tests
// hand in a scripted fake instead.
#pragma once

#include "net/EchoSweep.h"

#include <cstdint>
#include <stdexcept>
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
