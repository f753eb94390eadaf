// Whether a search sent anything at all. In a network without a route (the
// cable of the only adapter pulled, a namespace without a default route) every
// echo request fails before it leaves (Probes::Ping gives kEchoNotSent), and
// a search that took that for "no answer" would list every address as free.
// EchoTally wraps the probes of one search, counts the echo requests and
// those not sent (through Ping and through the sweep engine alike), and the
// search reports NoEchoSentText() instead of a result. Used by the range scan
// and the free search, so every front end gets the same decision.
#pragma once

#include "net/EchoSweep.h"
#include "net/Probes.h"

#include <cstddef>
#include <memory>
#include <string>

namespace qamo {

class EchoTally final : public Probes {
public:
    explicit EchoTally(Probes& probes);
    ~EchoTally() override;

    // True when echo requests were asked for and not one of them was sent.
    bool NothingSent() const { return m_asked > 0 && m_notSent == m_asked; }

    int Ping(const std::string& address, std::uint32_t timeoutMs) override;
    bool ResolveHostName(const std::string& address, std::string& name) override {
        return m_probes.ResolveHostName(address, name);
    }
    HostName AskHostForName(const std::string& address) override { return m_probes.AskHostForName(address); }
    bool TestTcpPort(const std::string& address, const std::string& port) override {
        return m_probes.TestTcpPort(address, port);
    }
    bool LookupMacAddress(const std::string& address, std::string& mac) override {
        return m_probes.LookupMacAddress(address, mac);
    }
    std::string GetLocalHostName() override { return m_probes.GetLocalHostName(); }
    std::string GetLocalIPv4Addresses() override { return m_probes.GetLocalIPv4Addresses(); }
    bool CanSendEchoRequests() override { return m_probes.CanSendEchoRequests(); }
    LinkState GetLinkState(const std::string& address) override { return m_probes.GetLinkState(address); }
    EchoSweep& EchoSweeper() override;
    void Cancel() override { m_probes.Cancel(); }
    void Resume() override { m_probes.Resume(); }
    std::vector<bool> AnsweredArpLately(const std::vector<std::string>& addresses) override {
        return m_probes.AnsweredArpLately(addresses);
    }
    // The checks go through the wrapped probes' own engine: they are no
    // search's first requests and are not counted.
    std::vector<SilenceCheck> ConfirmSilence(const std::vector<std::string>& addresses,
                                             std::uint32_t timeoutMs, std::stop_token stop) override {
        return m_probes.ConfirmSilence(addresses, timeoutMs, std::move(stop));
    }

private:
    class CountingSweep;
    void Count(int echo);

    Probes& m_probes;
    std::unique_ptr<CountingSweep> m_sweep;
    std::size_t m_asked = 0;
    std::size_t m_notSent = 0;
};

// The status line and command-line message of a search that sent nothing.
std::string NoEchoSentText();

}  // namespace qamo
