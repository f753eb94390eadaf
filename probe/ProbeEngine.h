// What the probe helper's session (ProbeServer) asks of the network, and no
// more: the seam between the session rules and the sockets. The helper runs
// SystemProbeEngine; the session tests and the fuzz target run a scripted
// fake.
//
// Every call blocks until it has an outcome, or until the channel to the
// client becomes readable (a message arrived, or the client has gone): then
// it ends at once with what it had (the protocol's cancel rule,
// net/ProbeProtocol.h).
#pragma once

#include "net/Ipv4Address.h"
#include "net/ProbeProtocol.h"
#include "net/SweepSchedule.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qamo::probe {

// What the helper could keep before it gave up its privilege (Hello).
struct EngineAbilities {
    std::uint32_t flags = 0;  // kHello* flags
    EchoMode echo = EchoMode::None;
};

class ProbeEngine {
public:
    virtual ~ProbeEngine() = default;

    virtual EngineAbilities Abilities() = 0;

    // One echo request (a cancelled wait: Failed).
    virtual EchoCode Ping(Ipv4Address address, std::uint32_t timeoutMs) = 0;

    // One ARP request from the interface whose subnet holds address; nullopt
    // when no answer came in waitMs (or the wait was cancelled).
    virtual std::optional<MacBytes> ArpLookup(Ipv4Address address, std::uint32_t waitMs) = 0;

    // One sweep over targets at pace: onOutcome once per address that got an
    // outcome (index into targets, kOutcome* flags), on the calling thread.
    // True when every address got one; false when cancelled first. Throws
    // when the engine cannot run at all.
    virtual bool Sweep(const std::vector<Ipv4Address>& targets, std::uint32_t timeoutMs,
                       const SweepPace& pace, const std::function<void(const SweepOutcome&)>& onOutcome) = 0;
};

}  // namespace qamo::probe
