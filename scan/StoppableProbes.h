// Probes that stop answering once a stop was requested: every probe after
// Ctrl-C (or, in the window, "Beenden" during the server test) returns at once with "no answer" (Ping -1, as
// a cancelled NetTools::Ping) instead of reaching the network, so a run ends right after the probe that was
// under way (the searches check the stop token only between addresses, the server test not at all). The probe
// under way itself is cut short by the cancel event RunCommandLine gives SystemProbes. The command line wraps
// its probes in one for every run, the window for its server test.
#pragma once

#include "net/Probes.h"

#include <stop_token>

namespace qamo {

class StoppableProbes final : public Probes {
public:
    StoppableProbes(Probes& probes, std::stop_token stop) : m_probes(probes), m_stop(std::move(stop)) {}

    int Ping(const std::string& address, std::uint32_t timeoutMs) override {
        return Stopped() ? -1 : m_probes.Ping(address, timeoutMs);
    }
    bool ResolveHostName(const std::string& address, std::string& name) override {
        name.clear();
        return !Stopped() && m_probes.ResolveHostName(address, name);
    }
    HostName AskHostForName(const std::string& address) override {
        return Stopped() ? HostName{} : m_probes.AskHostForName(address);
    }
    bool TestTcpPort(const std::string& address, const std::string& port) override {
        return !Stopped() && m_probes.TestTcpPort(address, port);
    }
    bool LookupMacAddress(const std::string& address, std::string& mac) override {
        return !Stopped() && m_probes.LookupMacAddress(address, mac);
    }
    std::string GetLocalHostName() override { return m_probes.GetLocalHostName(); }
    std::string GetLocalIPv4Addresses() override { return m_probes.GetLocalIPv4Addresses(); }
    bool CanSendEchoRequests() override { return m_probes.CanSendEchoRequests(); }
    LinkState GetLinkState(const std::string& address) override { return m_probes.GetLinkState(address); }
    // The sweep takes the stop token itself (and the wrapped probes' cancel
    // descriptor), so it is handed through as it is.
    EchoSweep& EchoSweeper() override { return m_probes.EchoSweeper(); }
    void Cancel() override { m_probes.Cancel(); }
    void Resume() override { m_probes.Resume(); }
    std::vector<bool> AnsweredArpLately(const std::vector<std::string>& addresses) override {
        return m_probes.AnsweredArpLately(addresses);
    }
    std::vector<SilenceCheck> ConfirmSilence(const std::vector<std::string>& addresses,
                                             std::uint32_t timeoutMs, std::stop_token stop) override {
        if (Stopped()) return std::vector<SilenceCheck>(addresses.size());
        return m_probes.ConfirmSilence(addresses, timeoutMs, std::move(stop));
    }

private:
    bool Stopped() const { return m_stop.stop_requested(); }

    Probes& m_probes;
    std::stop_token m_stop;
};

}  // namespace qamo
