#include "net/HelperProbes.h"

#include "net/CancelEvent.h"
#include "net/EchoSocket.h"
#include "net/LocalHost.h"
#include "net/MacAddress.h"
#include "net/MacOnLink.h"
#include "net/ProcessPrivileges.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <stdexcept>

namespace qamo {
namespace {

// The echo engine of the helper. Addresses the helper would refuse get -1
// here, as the sockets would refuse them; a helper that cannot be had leaves
// the sweep to this process's own engine (a datagram socket, or -1 for all).
class HelperSweepEngine final : public EchoSweep {
public:
    using LinkGetter = std::function<ProbeHelperLink*()>;
    HelperSweepEngine(LinkGetter link, CancelHandle cancel, const SweepPace& pace)
        : m_link(std::move(link)), m_cancel(cancel), m_pace(pace) {}

    bool Sweep(const std::vector<std::string>& addresses, std::uint32_t timeoutMs,
               const SweepResultHandler& onResult, std::stop_token stop) override {
        ProbeHelperLink* link = m_link();
        if (!link || !link->CanSendEcho()) {
            if (!m_ownEngine) m_ownEngine = MakeEchoSweep(m_cancel, m_pace);
            return m_ownEngine->Sweep(addresses, timeoutMs, onResult, std::move(stop));
        }
        std::vector<std::uint32_t> targets;
        std::vector<std::size_t> indexes;
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            const std::uint32_t target = inet_addr(addresses[i].c_str());
            if (probe::IsEchoTarget(target)) {
                targets.push_back(target);
                indexes.push_back(i);
            } else {
                if (stop.stop_requested()) return false;
                onResult(i, SweepEchoCode(-1));
            }
        }
        if (targets.empty()) return true;

        // Wakes the wait for the helper's outcomes when stop is requested.
        CancelEvent stopped;
        const std::stop_callback wake(stop, [&stopped] { stopped.Raise(); });
        const auto onOutcome = [&](const probe::SweepOutcome& outcome) {
            SweepEcho echo = SweepEchoCode(outcome.echo);
            echo.arpAnswered = (outcome.flags & probe::kOutcomeArpAnswered) != 0;
            if ((outcome.flags & probe::kOutcomeMacKnown) != 0) echo.mac = FormatMacAddress(outcome.mac);
            if ((outcome.flags & probe::kOutcomeNotSent) != 0) echo.unsent = SweepUnsent::Unsent;
            if ((outcome.flags & probe::kOutcomeNeighbourTable) != 0)
                echo.unsent = SweepUnsent::NeighbourTable;
            onResult(indexes[outcome.index], echo);
        };
        ProbeHelperLink::SweepRate rate;
        rate.gapMicros = static_cast<std::uint32_t>(m_pace.gap.count());
        rate.arpPerSecond = m_pace.arpPerSecond;
        switch (link->Sweep(targets, std::min(timeoutMs, probe::kMaxEchoTimeoutMs), rate, onOutcome, m_cancel,
                            stopped.Handle())) {
        case ProbeHelperLink::SweepEnd::Completed:
            return true;
        case ProbeHelperLink::SweepEnd::Cancelled:
            return false;
        case ProbeHelperLink::SweepEnd::Refused:
            throw std::runtime_error("Der Hilfsprozess qamo-ip-probe hat die Echo-Anfragen abgelehnt.");
        case ProbeHelperLink::SweepEnd::Failed:
            break;
        }
        if (stop.stop_requested()) return false;
        throw std::runtime_error("Der Hilfsprozess qamo-ip-probe hat sich unerwartet beendet.");
    }

    void SetArpRate(std::uint32_t perSecond) override {
        m_pace.arpPerSecond = perSecond;
        if (m_ownEngine) m_ownEngine->SetArpRate(perSecond);
    }

private:
    LinkGetter m_link;
    CancelHandle m_cancel;
    SweepPace m_pace;
    std::unique_ptr<EchoSweep> m_ownEngine;
};

}  // namespace

std::unique_ptr<ProbeHelperLink> ProbeHelperSource::Take() {
    if (!m_started.empty()) {
        std::unique_ptr<ProbeHelperLink> link = std::move(m_started.back());
        m_started.pop_back();
        return link;
    }
    if (m_path.empty() || m_startFailed) return nullptr;
    std::string error;
    std::unique_ptr<ProbeHelperLink> link = ProbeHelperLink::Launch(m_path, error);
    if (!link) StartFailed(error);
    return link;
}

void ProbeHelperSource::StartFailed(const std::string& error) {
    m_startFailed = true;
    std::cerr << "qamo-ip: " << error << "\n";
}

ProbeHelperSource ProbeHelperSource::Share() {
    return ProbeHelperSource(m_path, std::exchange(m_started, {}));
}

ProbeHelperSource PrepareProbeHelpers(int count) {
    std::string path = FindProbeHelper();
    std::vector<std::unique_ptr<ProbeHelperLink>> started;
    if (!path.empty() && (::geteuid() == 0 || HoldsAnyCapability())) {
        for (int i = 0; i < count; ++i) {
            std::string error;
            if (std::unique_ptr<ProbeHelperLink> link = ProbeHelperLink::Launch(path, error))
                started.push_back(std::move(link));
            else
                std::cerr << "qamo-ip: " << error << "\n";
        }
    }
    return ProbeHelperSource(std::move(path), std::move(started));
}

ProbeHelperLink* HelperProbes::Slot::Get(HelperProbes& owner) {
    if (!m_link || m_link->Broken()) m_link = owner.TakeHelper();
    std::string error;
    if (m_link && !m_link->AwaitHello(error)) {
        m_link.reset();
        const std::lock_guard lock(owner.m_sourceMutex);
        owner.m_source.StartFailed(error);
    }
    return m_link.get();
}

void HelperProbes::Slot::Launch(HelperProbes& owner) {
    if (!m_link) m_link = owner.TakeHelper();
}

void HelperProbes::Prefetch() {
    const std::lock_guard lock(m_single.mutex);
    m_single.Launch(*this);
}

std::unique_ptr<ProbeHelperLink> HelperProbes::TakeHelper() {
    const std::lock_guard lock(m_sourceMutex);
    return m_source.Take();
}

HelperProbes::HelperProbes(ProbeHelperSource source, CancelHandle cancel, const SweepPace& pace)
    : m_source(std::move(source)),
      m_ownCancel(cancel == kNoCancel ? std::make_unique<CancelEvent>() : nullptr),
      m_cancel(m_ownCancel ? m_ownCancel->Handle() : cancel),
      m_netTools(m_cancel) {
    // The sweep's own helper lives in its engine's slot; only the engine
    // (one sweep at a time) uses it.
    auto slot = std::make_shared<Slot>();
    m_echoSweep =
        std::make_unique<HelperSweepEngine>([this, slot] { return slot->Get(*this); }, m_cancel, pace);
}

HelperProbes::~HelperProbes() = default;

void HelperProbes::Cancel() {
    if (m_ownCancel) m_ownCancel->Raise();
}

void HelperProbes::Resume() {
    if (m_ownCancel) m_ownCancel->Reset();
}

int HelperProbes::Ping(const std::string& address, std::uint32_t timeoutMs) {
    const std::uint32_t target = inet_addr(address.c_str());
    // What the helper refuses, the sockets would refuse too: -1.
    if (!probe::IsEchoTarget(target) || timeoutMs == 0) return -1;
    {
        const std::lock_guard lock(m_single.mutex);
        if (ProbeHelperLink* link = m_single.Get(*this); link && link->CanSendEcho()) {
            probe::Request request;
            request.type = probe::RequestType::Ping;
            request.address = target;
            request.timeoutMs = std::min(timeoutMs, probe::kMaxEchoTimeoutMs);
            const std::optional<probe::Reply> reply = link->Exchange(request, m_cancel);
            return reply && reply->type == probe::ReplyType::PingResult ? reply->echo : -1;
        }
    }
    // No helper: this process's own datagram socket, where allowed.
    return m_netTools.Ping(address, timeoutMs);
}

bool HelperProbes::ResolveHostName(const std::string& address, std::string& name) {
    return m_netTools.ResolveHostName(address, name);
}

bool HelperProbes::TestTcpPort(const std::string& address, const std::string& port) {
    return m_netTools.TestTcpPort(address, port);
}

bool HelperProbes::LookupMacAddress(const std::string& address, std::string& mac) {
    const std::uint32_t target = inet_addr(address.c_str());
    unsigned char bytes[kMacAddressLength] = {};
    if (FindMacWithoutRequest(target, bytes)) {
        mac = FormatMacAddress(bytes);
        return true;
    }
    if (!probe::IsArpTarget(target)) return false;
    const std::lock_guard lock(m_single.mutex);
    ProbeHelperLink* link = m_single.Get(*this);
    if (!link || !link->CanRequestArp()) return false;
    probe::Request request;
    request.type = probe::RequestType::ArpLookup;
    request.address = target;
    request.timeoutMs = kArpReplyWaitMs;
    const std::optional<probe::Reply> reply = link->Exchange(request, m_cancel);
    if (!reply || reply->type != probe::ReplyType::MacResult || !reply->found) return false;
    mac = FormatMacAddress(reply->mac);
    return true;
}

std::string HelperProbes::GetLocalHostName() { return qamo::GetLocalHostName(); }

std::string HelperProbes::GetLocalIPv4Addresses() { return qamo::GetLocalIPv4Addresses(); }

bool HelperProbes::CanSendEchoRequests() { return EchoMode() != EchoSocketMode::None; }

EchoSocketMode HelperProbes::EchoMode() {
    {
        const std::lock_guard lock(m_single.mutex);
        if (ProbeHelperLink* link = m_single.Get(*this); link && link->CanSendEcho())
            return link->EchoMode() == 2 ? EchoSocketMode::Raw : EchoSocketMode::Datagram;
    }
    return ProbeEchoSocketMode();
}

LinkState HelperProbes::GetLinkState(const std::string& address) { return ReadLinkState(address); }

}  // namespace qamo
