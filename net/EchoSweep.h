// Many echo requests at once on one socket: the engine of the parallel
// searches. A sweep sends exactly one echo request to each address of a list,
// paced and with a bounded number in flight, gives every request its own
// time-out counted from its own send, and reports each address's outcome with
// the codes of Probes::Ping (1 answered, 0 no answer in time, kEchoNotSent
// not sent, -1 anything else), so an address counts as answered exactly when Ping would say so.
//
// The searches reach the engine through Probes::EchoSweeper(). The real one
// comes from MakeEchoSweep (one backend file per platform); PingEachInTurn is
// the default of every Probes that has none of its own; the tests script a
// fake.
#pragma once

#include "net/CancelHandle.h"
#include "net/SweepSchedule.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace qamo {

class Probes;

// Why an address's request never reached the wire. Such an address got echo
// -1 (never 0): it must not count as free, since nobody asked it.
enum class SweepUnsent : std::uint8_t {
    No,              // sent (or refused at once as Ping would be: no route, broadcast)
    Unsent,          // the kernel kept refusing our request (full buffers) until the retries ran out
    NeighbourTable,  // the machine's neighbour table had no room for the entry our echo request needed
};

// The outcome of one address's echo request. error is set instead of a code
// when the request raised an error, as Ping would throw it.
struct SweepEcho {
    int echo = 0;
    std::exception_ptr error;
    // What an engine that asks on-link addresses by ARP first learned (the
    // Linux engine); an engine without that step leaves both empty.
    bool arpAnswered = false;
    std::string mac;  // from the ARP reply, "%02X:%02X:%02X:%02X:%02X:%02X"; empty when none came
    SweepUnsent unsent = SweepUnsent::No;
    // A second, different MAC that also answered ARP for this address (an
    // address conflict, or ARP poisoning); empty when only one answered.
    std::string conflictMac;
};

// What one sweep saw of the link: how many addresses answered, how many of
// them only to a second or later try (lost frames), and the most tries any
// address was given. An engine without retries reports answeredLate 0.
struct SweepLoss {
    std::size_t answered = 0;
    std::size_t answeredLate = 0;
    std::uint32_t maxTries = 1;
};

// An outcome with just an echo code.
inline SweepEcho SweepEchoCode(int echo) {
    SweepEcho outcome;
    outcome.echo = echo;
    return outcome;
}

// Called on the thread that runs Sweep, once per address that got an
// outcome, in the order the outcomes became known (not the list's order).
using SweepResultHandler = std::function<void(std::size_t index, const SweepEcho& outcome)>;

class EchoSweep {
public:
    virtual ~EchoSweep() = default;

    // Sends to addresses (dotted texts) in list order. Returns true when every
    // address got its outcome; false when stop was requested (or the engine's
    // cancel descriptor became readable) first: then nothing more is sent and
    // the addresses without an outcome were reported to no one.
    virtual bool Sweep(const std::vector<std::string>& addresses, std::uint32_t timeoutMs,
                       const SweepResultHandler& onResult, std::stop_token stop) = 0;

    // ARP requests a second at most from now on (the command line's --rate),
    // held to 1..kMaxArpPerSecond; an engine without an ARP step ignores it.
    virtual void SetArpRate(std::uint32_t perSecond) { (void)perSecond; }

    // The loss the last finished (or stopped) sweep measured.
    virtual SweepLoss LastLoss() const { return {}; }
};

// The platform's engine. cancel (borrowed, may be kNoCancel): once raised, a
// sweep under way ends at once, as stop does. pace: the limits
// of net/SweepSchedule.h (the benchmarks try others).
std::unique_ptr<EchoSweep> MakeEchoSweep(CancelHandle cancel = kNoCancel, const SweepPace& pace = {});

// A sweep made of Probes::Ping calls, one address after the other: the same
// outcomes, no speed. What Probes::EchoSweeper() gives by default.
class PingEachInTurn final : public EchoSweep {
public:
    explicit PingEachInTurn(Probes& probes) : m_probes(probes) {}
    bool Sweep(const std::vector<std::string>& addresses, std::uint32_t timeoutMs,
               const SweepResultHandler& onResult, std::stop_token stop) override;

private:
    Probes& m_probes;
};

}  // namespace qamo
