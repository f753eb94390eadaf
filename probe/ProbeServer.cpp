/*
 * Runs one client's session over a channel: it greets, then reads a request, answers it and only
 * then reads the next. Serve receives and parses, Handle checks and dispatches, and the handlers
 * wait for the time the rate ledger gives them before they call the engine. A sweep is the one
 * request that spans messages: its targets gather in m_sweepTargets under m_sweepId until the run
 * arrives. A message that comes during a wait or an engine call stays unread in the channel, and
 * its mere presence is what ends that wait.
 */
#include "probe/ProbeServer.h"

#include "net/ProbeChannel.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <map>

namespace qamo::probe {
namespace {

// Outcomes go out in batches: at most this many, and no outcome waits longer
// than kOutcomeDelay for the next one to join it.
constexpr std::size_t kOutcomesPerBatch = 256;
constexpr auto kOutcomeDelay = std::chrono::milliseconds(20);

// The addresses as the rate ledger keys them.
std::vector<std::uint32_t> NetworkOrder(const std::vector<Ipv4Address>& addresses) {
    std::vector<std::uint32_t> values;
    values.reserve(addresses.size());
    for (const Ipv4Address address : addresses) values.push_back(address.ToNetworkOrder());
    return values;
}

}  // namespace

ProbeServer::ProbeServer(int channel, ProbeEngine& engine) : m_channel(channel), m_engine(engine) {}

// A client can make the gap only longer: the larger of its own and the standard one counts, so 0
// leaves the standard. For the ARP rate 0 means not asked, and any other value is held to
// kMaxArpPerSecond at most.
SweepPace AskedSweepPace(const Request& run) {
    const SweepPace standard;
    SweepPace pace = standard;
    pace.gap = std::max(standard.gap, std::chrono::microseconds(run.gapMicros));
    if (run.arpPerSecond != 0) pace.arpPerSecond = std::clamp(run.arpPerSecond, 1U, kMaxArpPerSecond);
    return pace;
}

// Gives 0 only when the client closed the channel, and 2 when a message cannot be received, read
// or answered. A refused request does not end the session as long as the refusal could be sent.
int ProbeServer::Serve() {
    Reply hello;
    hello.type = ReplyType::Hello;
    const EngineAbilities abilities = m_engine.Abilities();
    // Bits outside the protocol's known flags are masked out, whatever the engine reports.
    hello.flags = abilities.flags & kHelloKnownFlags;
    hello.echoMode = abilities.echo;
    if (!Send(hello)) return 2;

    Message message;
    for (;;) {
        switch (ReceiveMessage(m_channel, message)) {
        case ReceiveStatus::Closed:
            return 0;
        case ReceiveStatus::TooLarge:
        case ReceiveStatus::Failed:
            return 2;
        case ReceiveStatus::Received:
            break;
        }
        const std::optional<Request> request = ReadRequest(message.data(), message.size());
        if (!request || !Handle(*request)) return 2;
    }
}

bool ProbeServer::Handle(const Request& request) {
    // Targets belong to the sweep being prepared; any other message (a
    // Cancel too) drops them, so a client cannot pile up targets across
    // requests, nor run a sweep it gave up.
    if (request.type != RequestType::SweepTargets && request.type != RequestType::SweepRun)
        m_sweepTargets.clear();
    // A Cancel that arrives after its request ended needs no answer.
    if (request.type == RequestType::Cancel) return true;
    // Checked before any handler runs, so these work on requests that passed. A faulty sweep
    // message also drops the targets gathered so far, or a later run could start on a partial
    // list.
    if (const std::optional<RefusalReason> problem = RequestProblem(request)) {
        m_sweepTargets.clear();
        return Refuse(request.id, *problem);
    }
    switch (request.type) {
    case RequestType::Ping:
        return Ping(request);
    case RequestType::ArpLookup:
        return ArpLookup(request);
    case RequestType::SweepTargets:
        return AddSweepTargets(request);
    case RequestType::SweepRun:
        return RunSweep(request);
    case RequestType::Cancel:
        break;
    }
    return true;
}

void ProbeServer::WaitUntil(RateClock::time_point at) const {
    for (;;) {
        // Rounded up, as poll counts whole milliseconds: 0.4 ms cut down to 0 would let the
        // request leave too early. After a timeout or a signal the loop measures again.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(at - RateClock::now()).count();
        if (left <= 0) return;
        pollfd entry{m_channel, POLLIN, 0};
        // Anything on the channel, a hang-up too, ends the wait. It is not read here: the engine
        // call that follows ends at once because of it, and Serve takes it in its next round.
        if (::poll(&entry, 1, static_cast<int>(left)) > 0) return;
    }
}

bool ProbeServer::Ping(const Request& request) {
    WaitUntil(m_limit.BookEcho(RateClock::now()));
    Reply reply;
    reply.type = ReplyType::PingResult;
    reply.id = request.id;
    reply.echo = m_engine.Ping(request.address, request.timeoutMs);
    return Send(reply);
}

bool ProbeServer::ArpLookup(const Request& request) {
    Reply reply;
    reply.type = ReplyType::MacResult;
    reply.id = request.id;
    const std::uint32_t target[] = {request.address.ToNetworkOrder()};
    WaitUntil(m_limit.BookArp(target, RateClock::now()));
    if (const std::optional<MacBytes> mac = m_engine.ArpLookup(request.address, request.timeoutMs)) {
        reply.found = true;
        reply.mac = *mac;
    }
    // Noted again after the lookup, so that the gap for this address counts from the end of the
    // wait for an answer and not from the booked start.
    m_limit.ArpSentUntil(target, RateClock::now());
    return Send(reply);
}

bool ProbeServer::AddSweepTargets(const Request& request) {
    // An empty list means that a new sweep begins; its id is the one that further targets and the
    // run must carry.
    if (m_sweepTargets.empty()) m_sweepId = request.id;
    // Tested before anything is added, so the list never grows past kMaxSweepTargets. A refusal
    // drops the whole sweep, not just this message.
    if (request.id != m_sweepId || m_sweepTargets.size() + request.targets.size() > kMaxSweepTargets) {
        m_sweepTargets.clear();
        return Refuse(request.id, RefusalReason::BadSweep);
    }
    m_sweepTargets.insert(m_sweepTargets.end(), request.targets.begin(), request.targets.end());
    // No answer: the run that follows answers for the whole sweep.
    return true;
}

bool ProbeServer::RunSweep(const Request& request) {
    std::vector<Ipv4Address> targets;
    // Empties the member at once, so that no way out of here, a refusal included, leaves targets
    // for the next sweep.
    targets.swap(m_sweepTargets);
    if (request.id != m_sweepId || request.count != targets.size())
        return Refuse(request.id, RefusalReason::BadSweep);

    // Each address is swept once, however often it was named; its outcome
    // goes to every place it was named at.
    std::vector<Ipv4Address> unique;
    // For the targets A, B, A unique holds A, B and namedAt holds {0, 2}, {1}: the engine's
    // outcome for index 0 goes out twice, as 0 and as 2.
    std::vector<std::vector<std::uint32_t>> namedAt;
    {
        std::map<Ipv4Address, std::size_t> seen;
        for (std::uint32_t i = 0; i < targets.size(); ++i) {
            // unique.size() is the index the address gets if it is new; for a known one
            // try_emplace changes nothing and found leads to its first index.
            const auto [found, fresh] = seen.try_emplace(targets[i], unique.size());
            if (fresh) {
                unique.push_back(targets[i]);
                namedAt.emplace_back();
            }
            namedAt[found->second].push_back(i);
        }
    }
    const std::vector<std::uint32_t> booked = NetworkOrder(unique);
    WaitUntil(m_limit.BookArp(booked, RateClock::now()));

    Reply batch;
    batch.type = ReplyType::SweepOutcomes;
    batch.id = request.id;
    // Counts outcomes by place, not by address: a complete sweep of A, B, A ends with 3.
    std::uint32_t sent = 0;
    bool sendFailed = false;
    // An engine that reports an address twice, or one it was not given,
    // breaks the protocol's count: such outcomes are dropped.
    std::vector<bool> reported(unique.size(), false);
    auto firstWaiting = std::chrono::steady_clock::now();
    const auto flush = [&] {
        // The first failed send is final: nothing further goes out, and the sweep ends without
        // SweepDone or a refusal.
        if (batch.outcomes.empty() || sendFailed) return;
        sent += static_cast<std::uint32_t>(batch.outcomes.size());
        sendFailed = !Send(batch);
        batch.outcomes.clear();
    };
    const auto onOutcome = [&](const SweepOutcome& outcome) {
        if (outcome.index >= namedAt.size() || reported[outcome.index]) return;
        reported[outcome.index] = true;
        for (const std::uint32_t at : namedAt[outcome.index]) {
            const auto now = std::chrono::steady_clock::now();
            // The age of a batch counts from its first outcome; a time kept from the batch before
            // would send the new one too early.
            if (batch.outcomes.empty()) firstWaiting = now;
            SweepOutcome named = outcome;
            named.index = at;
            batch.outcomes.push_back(named);
            if (batch.outcomes.size() >= kOutcomesPerBatch || now - firstWaiting >= kOutcomeDelay) flush();
        }
    };

    bool completed = false;
    try {
        completed = m_engine.Sweep(unique, request.timeoutMs, AskedSweepPace(request), onOutcome);
    } catch (const std::exception&) {
        // Requests may have left before the engine threw, so the ledger is brought up to date on
        // this path too. The outcomes gathered until then go out before the refusal.
        m_limit.ArpSentUntil(booked, RateClock::now());
        flush();
        return !sendFailed && Refuse(request.id, RefusalReason::NotPossible);
    }
    m_limit.ArpSentUntil(booked, RateClock::now());
    // Sends the last, partly filled batch. It has to come before the count is put into the reply,
    // as flush is what raises sent.
    flush();
    if (sendFailed) return false;
    Reply done;
    done.type = ReplyType::SweepDone;
    done.id = request.id;
    // False when the sweep was cancelled; count still gives the outcomes sent until then, so the
    // client can tell whether it has them all.
    done.completed = completed;
    done.count = sent;
    return Send(done);
}

bool ProbeServer::Send(const Reply& reply) { return SendMessage(m_channel, WriteReply(reply)); }

bool ProbeServer::Refuse(std::uint32_t id, RefusalReason reason) {
    Reply reply;
    reply.type = ReplyType::Refused;
    reply.id = id;
    reply.reason = reason;
    return Send(reply);
}

}  // namespace qamo::probe
