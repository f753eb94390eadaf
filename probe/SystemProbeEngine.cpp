#include "probe/SystemProbeEngine.h"

#include "net/EchoSocket.h"
#include "net/MacOnLink.h"
#include "net/RawSockets.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace qamo::probe {
namespace {

// "%02X:%02X:%02X:%02X:%02X:%02X" into six bytes; false (bytes untouched)
// for anything else.
bool ParseMac(const std::string& text, MacBytes& bytes) {
    unsigned values[6] = {};
    char end = 0;
    if (text.size() != 17 || std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &values[0], &values[1],
                                         &values[2], &values[3], &values[4], &values[5], &end) != 6)
        return false;
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(values[i]);
    return true;
}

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
    : m_channel(channel), m_pinger(channel), m_sweep(MakeEchoSweep(channel)) {}

EngineAbilities SystemProbeEngine::Abilities() {
    EngineAbilities abilities;
    abilities.echo = WireEchoMode(ProbeEchoSocketMode());
    if (DuplicateKeptIcmpSocket()) abilities.flags |= kHelloRawIcmp;
    if (LeaseKeptArpSocket().fd) abilities.flags |= kHelloArpSocket;
    if (abilities.echo != EchoMode::None) abilities.flags |= kHelloEchoAllowed;
    return abilities;
}

EchoCode SystemProbeEngine::Ping(Ipv4Address address, std::uint32_t timeoutMs) {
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
    // The sweep engine reads dotted texts.
    std::vector<std::string> addresses;
    addresses.reserve(targets.size());
    for (const Ipv4Address target : targets) addresses.push_back(target.ToText());

    std::unique_ptr<EchoSweep> other;
    EchoSweep* engine = m_sweep.get();
    if (!SamePace(pace, SweepPace{})) {
        other = MakeEchoSweep(m_channel, pace);
        engine = other.get();
    }
    const auto onResult = [&](std::size_t index, const SweepEcho& echo) {
        SweepOutcome outcome;
        outcome.index = static_cast<std::uint32_t>(index);
        // An engine's error counts as "any other outcome", never as free.
        outcome.echo = static_cast<EchoCode>(echo.error ? -1 : std::clamp(echo.echo, -1, 1));
        if (echo.arpAnswered) outcome.flags |= kOutcomeArpAnswered;
        if (ParseMac(echo.mac, outcome.mac)) outcome.flags |= kOutcomeMacKnown;
        if (echo.unsent == SweepUnsent::Unsent) outcome.flags |= kOutcomeNotSent;
        if (echo.unsent == SweepUnsent::NeighbourTable) outcome.flags |= kOutcomeNeighbourTable;
        onOutcome(outcome);
    };
    return engine->Sweep(addresses, timeoutMs, onResult, {});
}

}  // namespace qamo::probe
