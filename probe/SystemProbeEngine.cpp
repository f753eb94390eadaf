/*
 * Runs the probe server's requests on the sockets the helper kept and turns what the network
 * classes report into protocol values. Single pings, ARP lookups, sweeps and listening all get the
 * client's channel as their cancel descriptor. A sweep hands its outcomes to the caller one by one
 * while it runs, and leaves its loss counts in m_loss, where LastSweepLoss() finds them until the
 * next sweep overwrites them.
 */
#include "probe/SystemProbeEngine.h"

#include "net/ArpSweep.h"
#include "net/EchoSocket.h"
#include "net/MacOnLink.h"
#include "net/RawSockets.h"

#include <algorithm>

namespace qamo::probe {
namespace {

EchoMode WireEchoMode(EchoSocketMode echo) {
    switch (echo) {
    case EchoSocketMode::Datagram:
        return EchoMode::Datagram;
    case EchoSocketMode::Raw:
        return EchoMode::Raw;
    default:
        return EchoMode::None;
    }
}

bool SamePace(const SweepPace& a, const SweepPace& b) {
    return a.gap == b.gap && a.arpPerSecond == b.arpPerSecond;
}

}  // namespace

SystemProbeEngine::SystemProbeEngine(int channel)
    : m_channel(channel), m_pinger(channel), m_sweep(MakeArpEchoSweep({}, channel)) {}

EngineAbilities SystemProbeEngine::Abilities() {
    EngineAbilities abilities;
    abilities.echo = WireEchoMode(ProbeEchoSocketMode());
    // Both flags come from taking the socket for real; the result is held only for the test.
    if (DuplicateKeptIcmpSocket()) abilities.flags |= kHelloRawIcmp;
    if (LeaseKeptArpSocket().fd) abilities.flags |= kHelloArpSocket;
    if (abilities.echo != EchoMode::None) abilities.flags |= kHelloEchoAllowed;
    return abilities;
}

EchoCode SystemProbeEngine::Ping(Ipv4Address address, std::uint32_t timeoutMs) {
    // The result is pulled into the range of the protocol's codes before the cast, so that no
    // number outside kLowestEchoCode..kHighestEchoCode reaches the reply.
    const int echo = m_pinger.Ping(address.ToNetworkOrder(), timeoutMs);
    return static_cast<EchoCode>(
        std::clamp(echo, static_cast<int>(kLowestEchoCode), static_cast<int>(kHighestEchoCode)));
}

std::optional<MacBytes> SystemProbeEngine::ArpLookup(Ipv4Address address, std::uint32_t waitMs) {
    MacBytes mac{};
    if (!RequestMacOnLink(address.ToNetworkOrder(), static_cast<int>(waitMs), mac.data(), m_channel))
        return std::nullopt;
    return mac;
}

bool SystemProbeEngine::Sweep(const std::vector<Ipv4Address>& targets, std::uint32_t timeoutMs,
                              const SweepPace& pace,
                              const std::function<void(const SweepOutcome&)>& onOutcome) {
    std::unique_ptr<AddressEchoSweep> other;
    AddressEchoSweep* engine = m_sweep.get();
    // m_sweep was built without a pace of its own, so it serves only requests at the default pace.
    // For another pace, other owns the engine until this method returns, which keeps it alive for
    // the LastLoss() call after the sweep.
    if (!SamePace(pace, SweepPace{})) {
        other = MakeArpEchoSweep({}, m_channel, pace);
        engine = other.get();
    }
    // Translates one result for the wire. The echo is held to -1..1: a 5 becomes 1, a -7 becomes
    // -1, and an error gives -1 whatever the echo says.
    const auto onResult = [&](std::size_t index, const SweepEchoBytes& echo) {
        SweepOutcome outcome;
        outcome.index = static_cast<std::uint32_t>(index);
        // An engine's error counts as "any other outcome", never as free.
        outcome.echo = static_cast<EchoCode>(echo.error ? -1 : std::clamp(echo.echo, -1, 1));
        if (echo.arpAnswered) outcome.flags |= kOutcomeArpAnswered;
        if (echo.mac) {
            std::copy(echo.mac->begin(), echo.mac->end(), outcome.mac.begin());
            outcome.flags |= kOutcomeMacKnown;
        }
        // Without these flags, an address that was never asked would look like one that stayed
        // silent.
        if (echo.unsent == SweepUnsent::Unsent) outcome.flags |= kOutcomeNotSent;
        if (echo.unsent == SweepUnsent::NeighbourTable) outcome.flags |= kOutcomeNeighbourTable;
        // No flag goes with this address: without a conflict, outcome.conflictMac keeps its
        // initial value.
        if (echo.conflictMac) {
            MacBytes conflict{};
            std::copy(echo.conflictMac->begin(), echo.conflictMac->end(), conflict.begin());
            outcome.conflictMac = conflict;
        }
        onOutcome(outcome);
    };
    // Cleared first, so that a caller asking from within onOutcome does not see the counts of the
    // sweep before.
    m_loss = {};
    // The last argument stays empty because the cancel comes through the channel the engine was
    // built with. The counts are fetched below even when the sweep did not complete.
    const bool completed = engine->SweepAddresses(targets, timeoutMs, onResult, {});
    const SweepLoss loss = engine->LastLoss();
    m_loss.answered = static_cast<std::uint32_t>(loss.answered);
    m_loss.answeredLate = static_cast<std::uint32_t>(loss.answeredLate);
    m_loss.maxTries = loss.maxTries;
    return completed;
}

ListenEnd SystemProbeEngine::Listen(std::uint32_t interfaceIndex,
                                    const std::function<bool(const Announcement&)>& onHeard) {
    // A duplicate, closed on return, so the kept socket remains open for the next request to
    // listen.
    const UniqueFd socket = DuplicateKeptListenSocket();
    return ListenForAnnouncements(socket.Get(), interfaceIndex, m_channel, onHeard);
}

}  // namespace qamo::probe
