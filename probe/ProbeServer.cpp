#include "probe/ProbeServer.h"

#include "net/EchoSocket.h"
#include "net/MacOnLink.h"
#include "net/ProbeChannel.h"
#include "net/RawSockets.h"

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

namespace qamo::probe {
namespace {

// Outcomes go out in batches: at most this many, and no outcome waits longer
// than kOutcomeDelay for the next one to join it.
constexpr std::size_t kOutcomesPerBatch = 256;
constexpr auto kOutcomeDelay = std::chrono::milliseconds(20);

std::string DottedText(std::uint32_t address) {
    in_addr value{};
    value.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET, &value, text, sizeof text) ? text : "";
}

// "%02X:%02X:%02X:%02X:%02X:%02X" into six bytes; false (bytes untouched)
// for anything else.
bool ParseMac(const std::string& text, unsigned char bytes[6]) {
    unsigned values[6] = {};
    char end = 0;
    if (text.size() != 17 || std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &values[0], &values[1],
                                         &values[2], &values[3], &values[4], &values[5], &end) != 6)
        return false;
    for (int i = 0; i < 6; ++i) bytes[i] = static_cast<unsigned char>(values[i]);
    return true;
}

std::uint32_t HelloFlags(EchoSocketMode echo) {
    std::uint32_t flags = 0;
    if (DuplicateKeptIcmpSocket()) flags |= kHelloRawIcmp;
    if (LeaseKeptArpSocket().fd) flags |= kHelloArpSocket;
    if (echo != EchoSocketMode::None) flags |= kHelloEchoAllowed;
    return flags;
}

std::uint32_t EchoModeCode(EchoSocketMode echo) {
    switch (echo) {
    case EchoSocketMode::Datagram:
        return 1;
    case EchoSocketMode::Raw:
        return 2;
    default:
        return 0;
    }
}

}  // namespace

ProbeServer::ProbeServer(int channel)
    : m_channel(channel), m_pinger(channel), m_sweep(MakeEchoSweep(channel)) {}

int ProbeServer::Serve() {
    Reply hello;
    hello.type = ReplyType::Hello;
    const EchoSocketMode echo = ProbeEchoSocketMode();
    hello.flags = HelloFlags(echo);
    hello.echoMode = EchoModeCode(echo);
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
    // A Cancel that arrives after its request ended needs no answer.
    if (request.type == RequestType::Cancel) return true;
    // Targets belong to the sweep being prepared; any other request drops
    // them, so a client cannot pile up targets across requests.
    if (request.type != RequestType::SweepTargets && request.type != RequestType::SweepRun)
        m_sweepTargets.clear();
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

bool ProbeServer::Ping(const Request& request) {
    Reply reply;
    reply.type = ReplyType::PingResult;
    reply.id = request.id;
    reply.echo = m_pinger.Ping(request.address, request.timeoutMs);
    return Send(reply);
}

bool ProbeServer::ArpLookup(const Request& request) {
    Reply reply;
    reply.type = ReplyType::MacResult;
    reply.id = request.id;
    reply.found =
        RequestMacOnLink(request.address, static_cast<int>(request.timeoutMs), reply.mac, m_channel);
    return Send(reply);
}

bool ProbeServer::AddSweepTargets(const Request& request) {
    if (m_sweepTargets.empty()) m_sweepId = request.id;
    if (request.id != m_sweepId || m_sweepTargets.size() + request.targets.size() > kMaxSweepTargets) {
        m_sweepTargets.clear();
        return Refuse(request.id, RefusalReason::BadSweep);
    }
    m_sweepTargets.insert(m_sweepTargets.end(), request.targets.begin(), request.targets.end());
    // No answer: the run that follows answers for the whole sweep.
    return true;
}

bool ProbeServer::RunSweep(const Request& request) {
    std::vector<std::uint32_t> targets;
    targets.swap(m_sweepTargets);
    if (request.id != m_sweepId || request.count != targets.size())
        return Refuse(request.id, RefusalReason::BadSweep);

    std::vector<std::string> addresses;
    addresses.reserve(targets.size());
    for (const std::uint32_t target : targets) addresses.push_back(DottedText(target));

    // The helper's own pace, within which the caller may only slow the echo
    // requests down; an ARP rate it names is held within the engine's bounds.
    const SweepPace standard;
    SweepPace pace = standard;
    pace.gap = std::max(standard.gap, std::chrono::microseconds(request.gapMicros));
    if (request.arpPerSecond != 0) pace.arpPerSecond = std::clamp(request.arpPerSecond, 1U, kMaxArpPerSecond);
    std::unique_ptr<EchoSweep> other;
    EchoSweep* engine = m_sweep.get();
    if (pace.gap != standard.gap || pace.arpPerSecond != standard.arpPerSecond) {
        other = MakeEchoSweep(m_channel, pace);
        engine = other.get();
    }

    Reply batch;
    batch.type = ReplyType::SweepOutcomes;
    batch.id = request.id;
    std::uint32_t sent = 0;
    bool sendFailed = false;
    auto firstWaiting = std::chrono::steady_clock::now();
    const auto flush = [&] {
        if (batch.outcomes.empty() || sendFailed) return;
        sent += static_cast<std::uint32_t>(batch.outcomes.size());
        sendFailed = !Send(batch);
        batch.outcomes.clear();
    };
    const auto onResult = [&](std::size_t index, const SweepEcho& echo) {
        SweepOutcome outcome;
        outcome.index = static_cast<std::uint32_t>(index);
        // An engine's error counts as "any other outcome", never as free.
        outcome.echo = static_cast<std::int8_t>(echo.error ? -1 : std::clamp(echo.echo, -1, 1));
        if (echo.arpAnswered) outcome.flags |= kOutcomeArpAnswered;
        if (ParseMac(echo.mac, outcome.mac)) outcome.flags |= kOutcomeMacKnown;
        if (echo.unsent == SweepUnsent::Unsent) outcome.flags |= kOutcomeNotSent;
        if (echo.unsent == SweepUnsent::NeighbourTable) outcome.flags |= kOutcomeNeighbourTable;
        const auto now = std::chrono::steady_clock::now();
        if (batch.outcomes.empty()) firstWaiting = now;
        batch.outcomes.push_back(outcome);
        if (batch.outcomes.size() >= kOutcomesPerBatch || now - firstWaiting >= kOutcomeDelay) flush();
    };

    bool completed = false;
    try {
        completed = engine->Sweep(addresses, request.timeoutMs, onResult, {});
    } catch (const std::exception&) {
        flush();
        return !sendFailed && Refuse(request.id, RefusalReason::NotPossible);
    }
    flush();
    if (sendFailed) return false;
    Reply done;
    done.type = ReplyType::SweepDone;
    done.id = request.id;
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
