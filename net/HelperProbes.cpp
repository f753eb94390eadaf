/*
 * Sends echo and ARP requests through helper processes and does the remaining probes in this
 * process. A ProbeHelperSource hands out links, already started ones first, and a Slot keeps one
 * link, replaces it once broken and waits for its Hello. Single requests share the slot m_single
 * under its mutex, while the sweep engine has a slot of its own, so a running sweep does not block
 * them. A link that breaks with no cancel raised is recorded once in m_lostText, and from then on
 * ThrowIfLost ends the probes that check it. The cancel handle is shared by the in-process tools,
 * the helper exchanges and the sweep.
 */
#include "net/HelperProbes.h"

#include "net/CancelEvent.h"
#include "net/EchoSocket.h"
#include "net/LocalHost.h"
#include "net/LocalNameQuery.h"
#include "net/MacAddress.h"
#include "net/MacOnLink.h"
#include "net/ProcessPrivileges.h"

#include <arpa/inet.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <unordered_map>

namespace qamo {
namespace {

bool CancelRaised(CancelHandle cancel) {
    if (cancel == kNoCancel) return false;
    pollfd entry{cancel, POLLIN, 0};
    // A zero timeout makes this a look, not a wait, and poll leaves the event raised for others to
    // see. A failing poll counts as not raised.
    return ::poll(&entry, 1, 0) > 0 && entry.revents != 0;
}

// An address text as the sockets read it (inet_addr): what is no address
// becomes 255.255.255.255, which no probe may ask.
Ipv4Address AddressOf(const std::string& text) {
    return Ipv4Address::FromNetworkOrder(inet_addr(text.c_str()));
}

// The echo engine of the helper. Addresses the helper would refuse get -1
// here, as the sockets would refuse them; a helper that cannot be had leaves
// the sweep to this process's own engine (a datagram socket, or -1 for all).
class HelperSweepEngine final : public EchoSweep {
public:
    using LinkGetter = std::function<ProbeHelperLink*()>;
    // Called with a link lost while no cancel was raised; throws ProbesLost.
    using LostHandler = std::function<void(const ProbeHelperLink*)>;
    HelperSweepEngine(LinkGetter link, LostHandler lost, CancelHandle cancel, const SweepPace& pace)
        : m_link(std::move(link)), m_lost(std::move(lost)), m_cancel(cancel), m_pace(pace) {}

    bool Sweep(const std::vector<std::string>& addresses, std::uint32_t timeoutMs,
               const SweepResultHandler& onResult, std::stop_token stop) override {
        // With nullptr nothing new is recorded: the call just throws if a helper was lost earlier,
        // before a new one is started.
        m_lost(nullptr);
        m_loss = {};
        ProbeHelperLink* link = m_link();
        if (!link || !link->CanSendEcho()) {
            // Made on the first sweep without a helper and kept for later ones. It starts with the
            // current m_pace, including a rate set by SetArpRate before.
            if (!m_ownEngine) m_ownEngine = MakeEchoSweep(m_cancel, m_pace);
            const bool completed = m_ownEngine->Sweep(addresses, timeoutMs, onResult, std::move(stop));
            m_loss = m_ownEngine->LastLoss();
            return completed;
        }
        // The helper numbers its outcomes by position in targets, so indexes leads back to the
        // caller's list. With three addresses of which the middle one is refused, indexes is {0,
        // 2}, and outcome 1 is reported as address 2.
        std::vector<Ipv4Address> targets;
        std::vector<std::size_t> indexes;
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            const Ipv4Address target = AddressOf(addresses[i]);
            if (probe::IsEchoTarget(target)) {
                targets.push_back(target);
                indexes.push_back(i);
            } else {
                // The helper is not yet at work here, so a stop has to be checked by hand before
                // each refused address is reported.
                if (stop.stop_requested()) return false;
                onResult(i, SweepEchoCode(-1));
            }
        }
        // Every address was refused and already reported with -1, so the sweep is complete without
        // asking the helper.
        if (targets.empty()) return true;

        // Wakes the wait for the helper's outcomes when stop is requested.
        CancelEvent stopped;
        // If stop was requested before this line, the callback runs at once in the constructor, so
        // no request is missed. It must be declared after stopped: it is then destroyed first and
        // cannot raise an event that is gone.
        const std::stop_callback wake(stop, [&stopped] { stopped.Raise(); });
        // The helper names a second MAC before the outcome it belongs to,
        // and the loss only when answers were lost.
        std::unordered_map<std::uint32_t, std::string> conflicts;
        SweepLoss loss;
        bool lossReported = false;
        const auto onNote = [&](const probe::Reply& note) {
            if (note.type == probe::ReplyType::SweepConflict) {
                // The key is the helper's index, not the caller's, the same one that onOutcome
                // looks up.
                conflicts[note.index] = FormatMacAddress(note.mac.data());
            } else if (note.type == probe::ReplyType::SweepLoss) {
                loss.answered = note.loss.answered;
                loss.answeredLate = note.loss.answeredLate;
                loss.maxTries = note.loss.maxTries;
                lossReported = true;
            }
        };
        std::size_t answered = 0;
        const auto onOutcome = [&](const probe::SweepOutcome& outcome) {
            SweepEcho echo = SweepEchoCode(static_cast<int>(outcome.echo));
            echo.arpAnswered = (outcome.flags & probe::kOutcomeArpAnswered) != 0;
            if ((outcome.flags & probe::kOutcomeMacKnown) != 0)
                echo.mac = FormatMacAddress(outcome.mac.data());
            if ((outcome.flags & probe::kOutcomeNotSent) != 0) echo.unsent = SweepUnsent::Unsent;
            // Tested after kOutcomeNotSent on purpose: when both flags are set, the more specific
            // NeighbourTable replaces Unsent.
            if ((outcome.flags & probe::kOutcomeNeighbourTable) != 0)
                echo.unsent = SweepUnsent::NeighbourTable;
            const auto conflict = conflicts.find(outcome.index);
            if (conflict != conflicts.end()) echo.conflictMac = conflict->second;
            // A host counts once, even if it answered both the echo and the ARP request.
            if (echo.echo == 1 || echo.arpAnswered) ++answered;
            // The handler runs inside link->Sweep, on results as they come in, so it gets the
            // caller's index and not the helper's.
            onResult(indexes[outcome.index], echo);
        };
        // Without a note the helper saw no loss: what answered is counted here.
        const auto keepLoss = [&] {
            // The helper's own count wins if it sent a note. Otherwise answeredLate and maxTries
            // keep their initial values.
            if (!lossReported) loss.answered = answered;
            m_loss = loss;
        };
        ProbeHelperLink::SweepRate rate;
        rate.gapMicros = static_cast<std::uint32_t>(m_pace.gap.count());
        rate.arpPerSecond = m_pace.arpPerSecond;
        const auto end = link->Sweep(targets, std::min(timeoutMs, probe::kMaxEchoTimeoutMs), rate, onOutcome,
                                     onNote, m_cancel, stopped.Handle());
        // Done before the switch, so that LastLoss also describes a sweep that was cancelled or
        // ends in an exception.
        keepLoss();
        switch (end) {
        case ProbeHelperLink::SweepEnd::Completed:
            return true;
        case ProbeHelperLink::SweepEnd::Cancelled:
            return false;
        // A refusal is not a loss: nothing is recorded through m_lost, so later probes are not
        // stopped by it.
        case ProbeHelperLink::SweepEnd::Refused:
            throw std::runtime_error("Der Hilfsprozess qamo-ip-probe hat die Echo-Anfragen abgelehnt.");
        case ProbeHelperLink::SweepEnd::Failed:
            break;
        }
        // A link that fails while a stop or cancel is pending counts as a cancelled sweep, not as
        // a lost helper.
        if (stop.stop_requested() || CancelRaised(m_cancel)) return false;
        // Records the loss for the later probes and throws the first recorded text, which may stem
        // from another link.
        m_lost(link);
        throw ProbesLost(link->BrokenText());
    }

    // The helper gets its rate at the start of a sweep, so a change takes effect with the next
    // one. An engine of this process that already exists has its own copy of the pace and must be
    // told separately.
    void SetArpRate(std::uint32_t perSecond) override {
        m_pace.arpPerSecond = perSecond;
        if (m_ownEngine) m_ownEngine->SetArpRate(perSecond);
    }
    SweepLoss LastLoss() const override { return m_loss; }

private:
    LinkGetter m_link;
    LostHandler m_lost;
    CancelHandle m_cancel;
    SweepPace m_pace;
    std::unique_ptr<EchoSweep> m_ownEngine;
    SweepLoss m_loss;
};

}  // namespace

std::unique_ptr<ProbeHelperLink> ProbeHelperSource::Take() {
    // Started helpers are handed out even after a failed start, since m_startFailed only bars new
    // launches.
    if (!m_started.empty()) {
        std::unique_ptr<ProbeHelperLink> link = std::move(m_started.back());
        m_started.pop_back();
        return link;
    }
    if (m_path.empty() || m_startFailed) return nullptr;
    std::string error;
    std::unique_ptr<ProbeHelperLink> link = ProbeHelperLink::Launch(m_path, error);
    // One failed launch sets the flag, so the message is not repeated for each later probe that
    // asks for a helper.
    if (!link) StartFailed(error);
    return link;
}

void ProbeHelperSource::StartFailed(const std::string& error) {
    m_startFailed = true;
    std::cerr << "qamo-ip: " << error << "\n";
}

// The path is copied, so this source can still launch helpers, while the started ones belong to
// the new source alone. The new source begins with m_startFailed unset and may try a launch again.
ProbeHelperSource ProbeHelperSource::Share() {
    return ProbeHelperSource(m_path, std::exchange(m_started, {}));
}

ProbeHelperSource PrepareProbeHelpers(int count) {
    std::string path = FindProbeHelper();
    std::vector<std::unique_ptr<ProbeHelperLink>> started;
    if (!path.empty() && (::geteuid() == 0 || HoldsAnyCapability())) {
        for (int i = 0; i < count; ++i) {
            std::string error;
            // A failure here is printed but not remembered: the source returned below can still
            // try a launch later.
            if (std::unique_ptr<ProbeHelperLink> link = ProbeHelperLink::Launch(path, error))
                started.push_back(std::move(link));
            else
                std::cerr << "qamo-ip: " << error << "\n";
        }
    }
    return ProbeHelperSource(std::move(path), std::move(started));
}

// Callers using m_single hold its mutex during this call and for as long as they use the returned
// pointer, because the slot keeps ownership and a later Get may destroy the link. The mutex of the
// source is taken inside it, never the other way round.
ProbeHelperLink* HelperProbes::Slot::Get(HelperProbes& owner) {
    if (!m_link || m_link->Broken()) {
        // The lost helper ends before its successor starts: it holds one of
        // the user's few helper slots until then (probe/HelperSlot.h).
        m_link.reset();
        m_link = owner.TakeHelper();
    }
    std::string error;
    // The link may come from Launch or from the started helpers, so its Hello can still be due. If
    // it fails, the link is dropped and the caller gets null, which leads to the fallback without
    // a helper.
    if (m_link && !m_link->AwaitHello(error)) {
        m_link.reset();
        // TakeHelper has released this mutex by now; holding it across that call would deadlock.
        const std::lock_guard lock(owner.m_sourceMutex);
        owner.m_source.StartFailed(error);
    }
    return m_link.get();
}

// A link already there is left alone, even a broken one, which Get replaces.
void HelperProbes::Slot::Launch(HelperProbes& owner) {
    if (!m_link) m_link = owner.TakeHelper();
}

void HelperProbes::Prefetch() {
    const std::lock_guard lock(m_single.mutex);
    m_single.Launch(*this);
}

std::unique_ptr<ProbeHelperLink> HelperProbes::TakeListeningHelper(std::string& error) {
    std::unique_ptr<ProbeHelperLink> link = TakeHelper();
    if (!link) {
        error = m_source.Path().empty() ? "qamo-ip-probe wurde neben qamo-ip nicht gefunden"
                                        : "der Hilfsprozess qamo-ip-probe startet nicht";
        return nullptr;
    }
    if (!link->AwaitHello(error)) return nullptr;
    return link;
}

std::unique_ptr<ProbeHelperLink> HelperProbes::TakeHelper() {
    const std::lock_guard lock(m_sourceMutex);
    return m_source.Take();
}

// Either the caller's handle is used or an own event is made, so m_cancel refers to a real event
// in both cases.
HelperProbes::HelperProbes(ProbeHelperSource source, CancelHandle cancel, const SweepPace& pace)
    : m_source(std::move(source)),
      m_ownCancel(cancel == kNoCancel ? std::make_unique<CancelEvent>() : nullptr),
      m_cancel(m_ownCancel ? m_ownCancel->Handle() : cancel),
      m_netTools(m_cancel) {
    // The sweep's own helper lives in its engine's slot; only the engine
    // (one sweep at a time) uses it.
    auto slot = std::make_shared<Slot>();
    // The slot is shared because std::function needs a copyable callable, which a captured
    // unique_ptr would prevent. Both lambdas hold this, which is sound as the engine is a member
    // and is destroyed with the object.
    m_echoSweep = std::make_unique<HelperSweepEngine>([this, slot] { return slot->Get(*this); },
                                                      [this](const ProbeHelperLink* lost) {
                                                          if (lost) LinkLost(*lost);
                                                          ThrowIfLost();
                                                      },
                                                      m_cancel, pace);
}

void HelperProbes::LinkLost(const ProbeHelperLink& link) {
    // A link cut short by a cancel is no loss: the next probe takes a new one.
    if (CancelRaised(m_cancel)) return;
    const std::lock_guard lock(m_lostMutex);
    // Only the first loss is kept, so all later probes report the same cause.
    if (m_lostText.empty()) m_lostText = link.BrokenText();
}

void HelperProbes::ThrowIfLost() {
    const std::lock_guard lock(m_lostMutex);
    if (!m_lostText.empty()) throw ProbesLost(m_lostText);
}

// An empty result means cancelled, or no reply on a link that still works; callers treat both as a
// failed request. A broken link without a cancel does not return but throws.
std::optional<probe::Reply> HelperProbes::ExchangeOrThrow(ProbeHelperLink& link,
                                                          const probe::Request& request) {
    std::optional<probe::Reply> reply = link.Exchange(request, m_cancel);
    if (!reply && link.Broken() && !CancelRaised(m_cancel)) {
        LinkLost(link);
        ThrowIfLost();
    }
    return reply;
}

HelperProbes::~HelperProbes() = default;

// Has no effect when the caller supplied the handle: then raising and resetting it is the caller's
// part, and Resume does nothing either.
void HelperProbes::Cancel() {
    if (m_ownCancel) m_ownCancel->Raise();
}

void HelperProbes::Resume() {
    if (m_ownCancel) m_ownCancel->Reset();
}

int HelperProbes::Ping(const std::string& address, std::uint32_t timeoutMs) {
    const Ipv4Address target = AddressOf(address);
    // What the helper refuses, the sockets would refuse too: -1.
    if (!probe::IsEchoTarget(target) || timeoutMs == 0) return -1;
    // Comes after the refusal above, so an address that cannot be asked gives -1 even after a
    // loss.
    ThrowIfLost();
    {
        // Held for the whole exchange, so single requests from several threads take turns on the
        // one link. The block ends before the fallback, which runs without the lock.
        const std::lock_guard lock(m_single.mutex);
        if (ProbeHelperLink* link = m_single.Get(*this); link && link->CanSendEcho()) {
            probe::Request request;
            request.type = probe::RequestType::Ping;
            request.address = target;
            request.timeoutMs = std::min(timeoutMs, probe::kMaxEchoTimeoutMs);
            const std::optional<probe::Reply> reply = ExchangeOrThrow(*link, request);
            // No reply, after a cancel for instance, and a reply of another type both become -1,
            // the code for an error rather than for a timeout.
            return reply && reply->type == probe::ReplyType::PingResult ? static_cast<int>(reply->echo) : -1;
        }
    }
    // No helper: this process's own datagram socket, where allowed.
    return m_netTools.Ping(address, timeoutMs);
}

bool HelperProbes::ResolveHostName(const std::string& address, std::string& name) {
    return m_netTools.ResolveHostName(address, name);
}

HostName HelperProbes::AskHostForName(const std::string& address) {
    return qamo::AskHostForName(address, m_cancel);
}

bool HelperProbes::TestTcpPort(const std::string& address, const std::string& port) {
    return m_netTools.TestTcpPort(address, port);
}

// Tries what is known without a request first and asks the helper for an ARP request only then.
// mac is written only when the result is true.
bool HelperProbes::LookupMacAddress(const std::string& address, std::string& mac) {
    const Ipv4Address target = AddressOf(address);
    unsigned char bytes[kMacAddressLength] = {};
    // Needs no helper, so it also works when none can be had or one was lost.
    if (FindMacWithoutRequest(target.ToNetworkOrder(), bytes)) {
        mac = FormatMacAddress(bytes);
        return true;
    }
    if (!probe::IsArpTarget(target)) return false;
    ThrowIfLost();
    const std::lock_guard lock(m_single.mutex);
    ProbeHelperLink* link = m_single.Get(*this);
    if (!link || !link->CanRequestArp()) return false;
    probe::Request request;
    request.type = probe::RequestType::ArpLookup;
    request.address = target;
    request.timeoutMs = kArpReplyWaitMs;
    const std::optional<probe::Reply> reply = ExchangeOrThrow(*link, request);
    if (!reply || reply->type != probe::ReplyType::MacResult || !reply->found) return false;
    mac = FormatMacAddress(reply->mac.data());
    return true;
}

// The qualifier is needed: the bare name would find this method and call itself without end.
std::string HelperProbes::GetLocalHostName() { return qamo::GetLocalHostName(); }

std::string HelperProbes::GetLocalIPv4Addresses() { return qamo::GetLocalIPv4Addresses(); }

bool HelperProbes::CanSendEchoRequests() { return EchoMode() != EchoSocketMode::None; }

// Not a plain query: Get may launch a helper and wait for its Hello, so the first call can take a
// while.
EchoSocketMode HelperProbes::EchoMode() {
    {
        const std::lock_guard lock(m_single.mutex);
        if (ProbeHelperLink* link = m_single.Get(*this); link && link->CanSendEcho())
            return link->EchoMode() == probe::EchoMode::Raw ? EchoSocketMode::Raw : EchoSocketMode::Datagram;
    }
    return ProbeEchoSocketMode();
}

bool HelperProbes::HelperSendsEcho() {
    const std::lock_guard lock(m_single.mutex);
    const ProbeHelperLink* link = m_single.Get(*this);
    return link && link->CanSendEcho();
}

LinkState HelperProbes::GetLinkState(const std::string& address) { return ReadLinkState(address); }

}  // namespace qamo
