/*
 * Counts echo requests on both ways to the network, the single Ping and the sweep engine, and
 * passes the results on unchanged. Both ways end in Count, whose two numbers decide NothingSent().
 */
#include "scan/EchoTally.h"

namespace qamo {

// The wrapped engine, its outcomes counted on their way to the search.
class EchoTally::CountingSweep final : public EchoSweep {
public:
    CountingSweep(EchoTally& tally, EchoSweep& engine) : m_tally(tally), m_engine(engine) {}
    bool Sweep(const std::vector<std::string>& addresses, std::uint32_t timeoutMs,
               const SweepResultHandler& onResult, std::stop_token stop) override {
        return m_engine.Sweep(
            addresses, timeoutMs,
            [&](std::size_t index, const SweepEcho& outcome) {
                // An outcome with an error is passed on but not counted, so it cannot tip
                // NothingSent() either way.
                if (!outcome.error) m_tally.Count(outcome.echo);
                onResult(index, outcome);
            },
            std::move(stop));
    }
    void SetArpRate(std::uint32_t perSecond) override { m_engine.SetArpRate(perSecond); }
    SweepLoss LastLoss() const override { return m_engine.LastLoss(); }

private:
    EchoTally& m_tally;
    EchoSweep& m_engine;
};

EchoTally::EchoTally(Probes& probes) : m_probes(probes) {}

// Defined here because destroying m_sweep needs the complete CountingSweep.
EchoTally::~EchoTally() = default;

int EchoTally::Ping(const std::string& address, std::uint32_t timeoutMs) {
    const int echo = m_probes.Ping(address, timeoutMs);
    Count(echo);
    return echo;
}

EchoSweep& EchoTally::EchoSweeper() {
    // Built once and kept, so the returned reference stays valid for the life of the tally.
    if (!m_sweep) m_sweep = std::make_unique<CountingSweep>(*this, m_probes.EchoSweeper());
    return *m_sweep;
}

void EchoTally::Count(int echo) {
    // Unsent requests count as asked too: 254 of 254 unsent means nothing was sent, 253 does not.
    ++m_asked;
    if (echo == kEchoNotSent) ++m_notSent;
}

std::string NoEchoSentText() { return "Keine Echo-Anfrage konnte gesendet werden (keine Route ins Netz?)"; }

}  // namespace qamo
