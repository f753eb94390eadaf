/*
 * Forwards each probe to NetTools, to a free function or to the sweep engine, and ties them
 * together by two shared things: one cancel handle, which reaches NetTools, the engine and the
 * name and MAC lookups, and one SweepActivity. The engine is wrapped so that every sweep marks
 * that activity while it runs, and the MAC lookup is handed the same object.
 */
#include "net/SystemProbes.h"

#include "net/EchoSocket.h"
#include "net/Ipv4Address.h"
#include "net/LocalHost.h"
#include "net/LocalNameQuery.h"
#include "net/NeighbourTable.h"

#include <cstring>
#include <utility>

namespace qamo {
namespace {

// The platform's engine, each of its sweeps marked in a SweepActivity while
// it runs.
class MarkedSweep final : public EchoSweep {
public:
    MarkedSweep(std::unique_ptr<EchoSweep> engine, SweepActivity& activity)
        : m_engine(std::move(engine)), m_activity(activity) {}

    bool Sweep(const std::vector<std::string>& addresses, std::uint32_t timeoutMs,
               const SweepResultHandler& onResult, std::stop_token stop) override {
        // Must stay a named local: it lives until the engine's sweep has returned, by an exception
        // too, so the mark covers the whole run.
        const SweepActivity::Scope running(m_activity);
        return m_engine->Sweep(addresses, timeoutMs, onResult, std::move(stop));
    }
    void SetArpRate(std::uint32_t perSecond) override { m_engine->SetArpRate(perSecond); }
    SweepLoss LastLoss() const override { return m_engine->LastLoss(); }

private:
    std::unique_ptr<EchoSweep> m_engine;
    SweepActivity& m_activity;
};

}  // namespace

// Members are set up in the order of their declaration, which this list depends on: the own event
// before m_cancel, which takes its handle, and m_cancel before the tools and the engine that
// borrow it.
SystemProbes::SystemProbes(CancelHandle cancel)
    : m_ownCancel(cancel == kNoCancel ? std::make_unique<CancelEvent>() : nullptr),
      m_cancel(m_ownCancel ? m_ownCancel->Handle() : cancel),
      m_netTools(m_cancel),
      m_echoSweep(std::make_unique<MarkedSweep>(MakeEchoSweep(m_cancel), m_sweeps)) {}

SystemProbes::~SystemProbes() = default;

void SystemProbes::Cancel() {
    // With a borrowed handle this does nothing; raising it is up to the caller who owns it.
    if (m_ownCancel) m_ownCancel->Raise();
}

std::vector<bool> SystemProbes::AnsweredArpLately(const std::vector<std::string>& addresses) {
    std::vector<std::uint32_t> numbers;
    numbers.reserve(addresses.size());
    for (const std::string& address : addresses) {
        const auto parsed = Ipv4Address::Parse(address);
        // An address that does not parse still takes a slot, as 0, so numbers[i] always belongs to
        // addresses[i].
        numbers.push_back(parsed ? parsed->ToNetworkOrder() : 0);
    }
    return ReachableNeighbours(numbers);
}

void SystemProbes::Resume() {
    if (m_ownCancel) m_ownCancel->Reset();
}

int SystemProbes::Ping(const std::string& address, std::uint32_t timeoutMs) {
    return m_netTools.Ping(address, timeoutMs);
}

bool SystemProbes::ResolveHostName(const std::string& address, std::string& name) {
    return m_netTools.ResolveHostName(address, name);
}

HostName SystemProbes::AskHostForName(const std::string& address) {
    return qamo::AskHostForName(address, m_cancel);
}

bool SystemProbes::TestTcpPort(const std::string& address, const std::string& port) {
    return m_netTools.TestTcpPort(address, port);
}

bool SystemProbes::LookupMacAddress(const std::string& address, std::string& mac) {
    return qamo::LookupMacAddress(address, mac, m_cancel, &m_sweeps);
}

// The qamo:: is needed: inside the class the bare name means this member, which would call itself
// without end.
std::string SystemProbes::GetLocalHostName() { return qamo::GetLocalHostName(); }

std::string SystemProbes::GetLocalIPv4Addresses() { return qamo::GetLocalIPv4Addresses(); }

LinkState SystemProbes::GetLinkState(const std::string& address) { return ReadLinkState(address); }

bool SystemProbes::CanSendEchoRequests() { return ProbeEchoSocketMode() != EchoSocketMode::None; }

}  // namespace qamo
