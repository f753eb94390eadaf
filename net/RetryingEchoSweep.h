// An engine that sends one echo request per address (the Windows engine on
// IP Helper) given the retries of the Linux engine: the addresses that
// stayed silent are asked again, in rounds, so that a lost request or reply
// does not make an answering host look free. How many tries an address gets
// adapts to the loss the sweep itself sees (answers that came only to a
// later try), as the ARP engine's schedule does (net/ArpSweepSchedule.h):
// minTries while nothing was lost, up to maxTries.
//
// Asked again: an address without answer in time (0), and one whose try
// ended otherwise (-1: an ICMP error, among them this PC's own "host
// unreachable" when its ARP request or the reply was lost; a request the
// engine gave up on; one the system refused for the moment). Not asked
// again: an answer (1), a request that cannot be sent at all (kEchoNotSent:
// no route) and one that raised an error. Each address is reported once,
// with its last try's outcome.
#pragma once

#include "net/EchoSweep.h"

#include <memory>

namespace qamo {

struct EchoRetryTries {
    std::uint32_t minTries = 2;
    std::uint32_t maxTries = 6;
    // The tries are chosen so that an answering host is missed at most this
    // often at the measured loss.
    double acceptedMiss = 0.00001;
};

class RetryingEchoSweep final : public EchoSweep {
public:
    explicit RetryingEchoSweep(std::unique_ptr<EchoSweep> engine, const EchoRetryTries& tries = {})
        : m_engine(std::move(engine)), m_tries(tries) {}

    bool Sweep(const std::vector<std::string>& addresses, std::uint32_t timeoutMs,
               const SweepResultHandler& onResult, std::stop_token stop) override;
    void SetArpRate(std::uint32_t perSecond) override { m_engine->SetArpRate(perSecond); }
    SweepLoss LastLoss() const override { return m_loss; }

private:
    // Tries an address gets at the loss measured so far in this sweep.
    std::uint32_t TriesAllowed(std::size_t answerTries) const;

    std::unique_ptr<EchoSweep> m_engine;
    EchoRetryTries m_tries;
    SweepLoss m_loss;
};

}  // namespace qamo
