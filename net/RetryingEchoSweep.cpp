#include "net/RetryingEchoSweep.h"

#include "net/Probes.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace qamo {

namespace {

bool AskAgain(const SweepEcho& outcome) {
    return !outcome.error && outcome.echo != 1 && outcome.echo != kEchoNotSent;
}

}  // namespace

std::uint32_t RetryingEchoSweep::TriesAllowed(std::size_t answerTries) const {
    const std::size_t answers = m_loss.answered;
    if (answerTries == 0 || answerTries == answers) return m_tries.minTries;
    // Each try fails with probability q (geometric, estimated from the tries
    // the answers took): n tries miss a host with probability q^n.
    const double q = static_cast<double>(answerTries - answers) / static_cast<double>(answerTries);
    const double needed = std::ceil(std::log(m_tries.acceptedMiss) / std::log(q));
    if (!(needed < m_tries.maxTries)) return m_tries.maxTries;
    return std::clamp(static_cast<std::uint32_t>(needed), m_tries.minTries, m_tries.maxTries);
}

bool RetryingEchoSweep::Sweep(const std::vector<std::string>& addresses, std::uint32_t timeoutMs,
                              const SweepResultHandler& onResult, std::stop_token stop) {
    m_loss = SweepLoss{};
    std::size_t answerTries = 0;  // the tries the answers took, summed
    // The addresses still to be asked (indexes into addresses) and the last
    // outcome of each, reported once no further try is due.
    std::vector<std::size_t> silent(addresses.size());
    for (std::size_t i = 0; i < silent.size(); ++i) silent[i] = i;
    std::vector<std::optional<SweepEcho>> last(addresses.size());
    for (std::uint32_t tryNumber = 1; !silent.empty(); ++tryNumber) {
        std::vector<std::string> asked;
        asked.reserve(silent.size());
        for (const std::size_t i : silent) {
            asked.push_back(addresses[i]);
            last[i].reset();
        }
        std::vector<std::size_t> again;
        const bool finished = m_engine->Sweep(
            asked, timeoutMs,
            [&](std::size_t k, const SweepEcho& outcome) {
                const std::size_t index = silent[k];
                if (AskAgain(outcome)) {
                    last[index] = outcome;
                    again.push_back(index);
                    return;
                }
                if (outcome.echo == 1) {
                    ++m_loss.answered;
                    answerTries += tryNumber;
                    if (tryNumber > 1) ++m_loss.answeredLate;
                }
                onResult(index, outcome);
            },
            stop);
        m_loss.maxTries = std::max(m_loss.maxTries, tryNumber);
        // A stop: the addresses without a final outcome go unreported.
        if (!finished) return false;
        if (tryNumber >= TriesAllowed(answerTries)) {
            for (const std::size_t i : again) onResult(i, *last[i]);
            return true;
        }
        // Asked again in the list's order.
        std::sort(again.begin(), again.end());
        silent = std::move(again);
    }
    return true;
}

}  // namespace qamo
