// A probe helper session without the network: ProbeServer over a scripted
// engine, on a socket pair. The client's messages go in from one thread, the
// replies are collected on another, the server runs on the caller's; the
// outcome is the same whichever runs first, since the server reads its
// messages in order and the scripted engine answers from its script alone.
// Used by the session tests and the session fuzz target.
#pragma once

#include "net/ProbeChannel.h"
#include "net/ProbeProtocol.h"
#include "net/UniqueFd.h"
#include "probe/ProbeEngine.h"
#include "probe/ProbeServer.h"

#include <poll.h>
#include <sys/socket.h>

#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace qamo::probe::testing {

// The engine of a session test. Each probe either answers at once from the
// script, or (its call number in waitForCancel) waits until the channel
// becomes readable, as the real engine ends a probe when a message arrives
// or the client goes, and then ends as cancelled.
class ScriptedEngine final : public ProbeEngine {
public:
    explicit ScriptedEngine(int channel) : m_channel(channel) {}

    EngineAbilities abilities{kHelloRawIcmp | kHelloArpSocket | kHelloEchoAllowed, EchoMode::Raw};
    EchoCode echo = EchoCode::Answered;
    std::optional<MacBytes> mac = MacBytes{0x02, 0x10, 0, 0, 0, 0x50};
    // Call numbers (0 = the first probe) that wait for a cancel.
    std::set<std::size_t> waitForCancel;
    // A sweep reports these indexes (default: every target once, in order).
    std::optional<std::vector<std::uint32_t>> sweepIndexes;
    bool sweepThrows = false;

    // What the server asked, one line per call: "ping 10.0.0.1 500",
    // "arp 10.0.0.2 400", "sweep 3 500 gap 250 arp 1000".
    std::vector<std::string> calls;

    EngineAbilities Abilities() override { return abilities; }

    EchoCode Ping(Ipv4Address address, std::uint32_t timeoutMs) override {
        calls.push_back("ping " + address.ToText() + " " + std::to_string(timeoutMs));
        return WaitsForCancel() ? EchoCode::Failed : echo;
    }

    std::optional<MacBytes> ArpLookup(Ipv4Address address, std::uint32_t waitMs) override {
        calls.push_back("arp " + address.ToText() + " " + std::to_string(waitMs));
        return WaitsForCancel() ? std::nullopt : mac;
    }

    bool Sweep(const std::vector<Ipv4Address>& targets, std::uint32_t timeoutMs, const SweepPace& pace,
               const std::function<void(const SweepOutcome&)>& onOutcome) override {
        calls.push_back("sweep " + std::to_string(targets.size()) + " " + std::to_string(timeoutMs) +
                        " gap " + std::to_string(pace.gap.count()) + " arp " +
                        std::to_string(pace.arpPerSecond));
        const bool cancelled = waitForCancel.count(calls.size() - 1) != 0;
        std::vector<std::uint32_t> indexes;
        if (sweepIndexes) {
            indexes = *sweepIndexes;
        } else {
            for (std::uint32_t i = 0; i < targets.size(); ++i) indexes.push_back(i);
        }
        // A cancelled sweep reports its first outcome, then waits.
        if (cancelled && indexes.size() > 1) indexes.resize(1);
        for (const std::uint32_t index : indexes) {
            SweepOutcome outcome;
            outcome.index = index;
            outcome.echo = index % 2 == 0 ? EchoCode::Answered : EchoCode::NoAnswer;
            if (index % 2 == 0) {
                outcome.flags = kOutcomeArpAnswered | kOutcomeMacKnown;
                outcome.mac = {0x02, 0, 0, 0, 0, static_cast<std::uint8_t>(index)};
            }
            onOutcome(outcome);
        }
        if (sweepThrows) throw std::runtime_error("no socket");
        if (cancelled) WaitUntilReadable();
        return !cancelled;
    }

private:
    bool WaitsForCancel() {
        if (waitForCancel.count(calls.size() - 1) == 0) return false;
        WaitUntilReadable();
        return true;
    }
    void WaitUntilReadable() {
        pollfd entry{m_channel, POLLIN, 0};
        // Bounded only so that a broken server fails the test instead of
        // hanging it.
        if (::poll(&entry, 1, 60000) != 1) calls.push_back("never cancelled");
    }

    int m_channel;
};

struct SessionResult {
    int status = -1;
    std::vector<Message> replies;
    std::vector<std::string> calls;  // the engine's
};

// Runs one session: messages in order, then the client closes its sending
// side (the peer goes). peerGoneFirst: the client closes its end before the
// server starts. configure sets up the engine.
template <typename Configure>
SessionResult RunSession(const std::vector<Message>& messages, Configure configure,
                         bool peerGoneFirst = false) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error("socketpair");
    UniqueFd client(ends[0]);
    UniqueFd helper(ends[1]);
    SessionResult result;
    ScriptedEngine engine(helper.Get());
    configure(engine);
    if (peerGoneFirst) {
        client.Reset();
        ProbeServer server(helper.Get(), engine);
        result.status = server.Serve();
        result.calls = engine.calls;
        return result;
    }
    std::thread writer([&] {
        for (const Message& message : messages)
            if (!SendMessage(client.Get(), message)) break;
        ::shutdown(client.Get(), SHUT_WR);
    });
    std::thread reader([&] {
        Message reply;
        // A server that ends with messages of ours still unread resets the
        // connection: the kernel reports that once (ECONNRESET) before the
        // replies still queued for us, which are then read as usual.
        int failures = 0;
        for (;;) {
            const ReceiveStatus status = ReceiveMessage(client.Get(), reply);
            if (status == ReceiveStatus::Received) {
                result.replies.push_back(reply);
            } else if (status == ReceiveStatus::Closed || ++failures > 2) {
                break;
            }
        }
    });
    ProbeServer server(helper.Get(), engine);
    result.status = server.Serve();
    // The server has ended: the reader sees the close after the last reply.
    helper.Reset();
    writer.join();
    reader.join();
    result.calls = engine.calls;
    return result;
}

}  // namespace qamo::probe::testing
