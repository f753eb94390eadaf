#include "net/EchoSweep.h"

#include "net/Probes.h"

namespace qamo {

bool PingEachInTurn::Sweep(const std::vector<std::string>& addresses, std::uint32_t timeoutMs,
                           const SweepResultHandler& onResult, std::stop_token stop) {
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        if (stop.stop_requested()) return false;
        SweepEcho outcome;
        try {
            outcome.echo = m_probes.Ping(addresses[i], timeoutMs);
        } catch (...) {
            outcome.error = std::current_exception();
        }
        onResult(i, outcome);
    }
    return true;
}

namespace {

// A confirmation asks addresses that are expected to be silent, so the
// sweep measures no loss from their answers and gives each its fewest tries
// (three): on a link that loses one exchange in two, one host in ten would
// still slip through. So the addresses still silent are asked again, in
// rounds, until each has had at least the tries a sweep gives at the worst
// loss it measures (three rounds of three: nine, above its eight).
constexpr int kConfirmRounds = 3;

// What one confirming sweep's outcome says of its address.
SilenceCheck CheckOf(const SweepEcho& outcome) {
    SilenceCheck check;
    check.conflictMac = outcome.conflictMac;
    if (outcome.unsent != SweepUnsent::No) return check;  // NotAsked
    if (outcome.echo == 1) {
        check.silence = Silence::EchoAnswered;
        check.mac = outcome.mac;
    } else if (outcome.arpAnswered) {
        // An ICMP error may have ended the echo wait; the ARP answer decides.
        check.silence = Silence::ArpAnswered;
        check.mac = outcome.mac;
    } else if (outcome.echo == 0) {
        check.silence = Silence::Confirmed;
    }
    return check;
}

}  // namespace

std::vector<SilenceCheck> Probes::ConfirmSilence(const std::vector<std::string>& addresses,
                                                 std::uint32_t timeoutMs, std::stop_token stop) {
    std::vector<SilenceCheck> checks(addresses.size());
    // The addresses still silent (indexes into addresses): all at first.
    std::vector<std::size_t> silentIndex(addresses.size());
    for (std::size_t i = 0; i < silentIndex.size(); ++i) silentIndex[i] = i;
    EchoSweep& engine = EchoSweeper();
    std::exception_ptr lost;  // a helper that is gone ends the check, as it ends a search
    for (int round = 0; round < kConfirmRounds && !silentIndex.empty(); ++round) {
        std::vector<std::string> asked;
        asked.reserve(silentIndex.size());
        for (const std::size_t i : silentIndex) {
            asked.push_back(addresses[i]);
            checks[i] = SilenceCheck{};  // NotAsked until this round's outcome
        }
        engine.Sweep(
            asked, timeoutMs,
            [&](std::size_t k, const SweepEcho& outcome) {
                if (outcome.error) {
                    try {
                        std::rethrow_exception(outcome.error);
                    } catch (const ProbesLost&) {
                        if (!lost) lost = outcome.error;
                    } catch (...) {}
                    return;  // NotAsked
                }
                checks[silentIndex[k]] = CheckOf(outcome);
            },
            stop);
        if (lost) std::rethrow_exception(lost);
        if (stop.stop_requested()) {
            for (SilenceCheck& check : checks) check = SilenceCheck{};
            return checks;
        }
        std::erase_if(silentIndex, [&](std::size_t i) { return checks[i].silence != Silence::Confirmed; });
    }
    // Engines that hear no ARP replies themselves learn it from the table.
    if (silentIndex.empty()) return checks;
    std::vector<std::string> silent;
    silent.reserve(silentIndex.size());
    for (const std::size_t i : silentIndex) silent.push_back(addresses[i]);
    const std::vector<bool> answered = AnsweredArpLately(silent);
    for (std::size_t k = 0; k < silentIndex.size() && k < answered.size(); ++k)
        if (answered[k]) checks[silentIndex[k]].silence = Silence::ArpAnswered;
    return checks;
}

}  // namespace qamo
