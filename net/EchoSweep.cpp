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

}  // namespace qamo
