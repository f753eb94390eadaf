// The request loop of qamo-ip-probe: reads one request at a time from the
// channel to qamo-ip, checks it, carries it out with its engine and answers.
// Ends when the peer closes its end or sends anything the protocol's strict
// reader refuses. The session rules (net/ProbeProtocol.h) live here; what
// touches the network is the engine's (probe/ProbeEngine.h).
#pragma once

#include "net/ProbeProtocol.h"
#include "probe/ProbeEngine.h"
#include "probe/ProbeRateLimit.h"

#include <cstdint>
#include <vector>

namespace qamo::probe {

class ProbeServer {
public:
    // channel (borrowed): the SOCK_SEQPACKET socket to qamo-ip, which the
    // engine (borrowed) watches as its cancel: a message or the peer's close
    // makes it readable and ends the probe under way at once.
    ProbeServer(int channel, ProbeEngine& engine);

    // Sends the Hello, then serves requests. Returns the exit status: 0 when
    // the peer closed its end, 2 on a malformed message or a failed send.
    int Serve();

private:
    bool Handle(const Request& request);
    bool Ping(const Request& request);
    bool ArpLookup(const Request& request);
    bool AddSweepTargets(const Request& request);
    bool RunSweep(const Request& request);
    bool Send(const Reply& reply);
    bool Refuse(std::uint32_t id, RefusalReason reason);
    // Waits until at, or until the channel has something to read (a cancel,
    // the peer's close), which the probe that follows then sees at once.
    void WaitUntil(RateClock::time_point at) const;

    int m_channel;
    ProbeEngine& m_engine;
    std::uint32_t m_sweepId = 0;
    std::vector<Ipv4Address> m_sweepTargets;
    // The limits a client is held to (probe/ProbeRateLimit.h), for the
    // helper's whole life: a new request does not start afresh.
    ProbeRateLimit m_limit;
};

// The pace of a sweep a client asked for: the helper's own, which the caller
// may only slow down (a wider gap between echo requests, at most
// kMaxSweepGapMicros by RequestProblem), and an ARP rate held within the
// engine's bounds (1..kMaxArpPerSecond; 0 keeps the helper's default).
SweepPace AskedSweepPace(const Request& run);

}  // namespace qamo::probe
