// The helper's engine over the sockets it kept (net/RawSockets.h): the echo
// pinger, the ARP request on the link and the sweep engine of
// qamo_probe_engine, which takes the addresses and gives the MACs as bytes. The channel to the client is
// every probe's cancel descriptor.
#pragma once

#include "net/ArpSweep.h"
#include "net/EchoPinger.h"
#include "probe/ProbeEngine.h"

#include <memory>

namespace qamo::probe {

class SystemProbeEngine final : public ProbeEngine {
public:
    // channel (borrowed): the socket to the client.
    explicit SystemProbeEngine(int channel);

    EngineAbilities Abilities() override;
    EchoCode Ping(Ipv4Address address, std::uint32_t timeoutMs) override;
    std::optional<MacBytes> ArpLookup(Ipv4Address address, std::uint32_t waitMs) override;
    bool Sweep(const std::vector<Ipv4Address>& targets, std::uint32_t timeoutMs, const SweepPace& pace,
               const std::function<void(const SweepOutcome&)>& onOutcome) override;
    SweepLossCounts LastSweepLoss() const override { return m_loss; }
    ListenEnd Listen(std::uint32_t interfaceIndex,
                     const std::function<bool(const Announcement&)>& onHeard) override;

private:
    int m_channel;
    EchoPinger m_pinger;
    // Lives as long as the helper, so that the neighbour entries of one
    // sweep count against the next; a sweep at another pace gets an engine
    // of its own.
    std::unique_ptr<AddressEchoSweep> m_sweep;
    SweepLossCounts m_loss;
};

}  // namespace qamo::probe
