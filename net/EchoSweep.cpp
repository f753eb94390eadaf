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

std::vector<SilenceCheck> Probes::ConfirmSilence(const std::vector<std::string>& addresses,
                                                 std::uint32_t timeoutMs, std::stop_token stop) {
    std::vector<SilenceCheck> checks(addresses.size());
    if (addresses.empty()) return checks;
    EchoSweep& engine = EchoSweeper();
    std::exception_ptr lost;  // a helper that is gone ends the check, as it ends a search
    engine.Sweep(
        addresses, timeoutMs,
        [&](std::size_t i, const SweepEcho& outcome) {
            SilenceCheck& check = checks[i];
            check.conflictMac = outcome.conflictMac;
            if (outcome.error) {
                try {
                    std::rethrow_exception(outcome.error);
                } catch (const ProbesLost&) {
                    if (!lost) lost = outcome.error;
                } catch (...) {}
                return;  // NotAsked
            }
            if (outcome.unsent != SweepUnsent::No) return;  // NotAsked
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
        },
        stop);
    if (lost) std::rethrow_exception(lost);
    if (stop.stop_requested()) {
        for (SilenceCheck& check : checks) check = SilenceCheck{};
        return checks;
    }
    // Engines that hear no ARP replies themselves learn it from the table.
    std::vector<std::string> silent;
    std::vector<std::size_t> silentIndex;
    for (std::size_t i = 0; i < checks.size(); ++i)
        if (checks[i].silence == Silence::Confirmed) {
            silent.push_back(addresses[i]);
            silentIndex.push_back(i);
        }
    if (silent.empty()) return checks;
    const std::vector<bool> answered = AnsweredArpLately(silent);
    for (std::size_t k = 0; k < silentIndex.size() && k < answered.size(); ++k)
        if (answered[k]) checks[silentIndex[k]].silence = Silence::ArpAnswered;
    return checks;
}

}  // namespace qamo
