// The real probes behind the Probes seam, all in this process: echo, name and
// port probes through one NetTools, the MAC and local host facts from
// LocalHost. The Windows window and command line use them; on Linux, where
// echo and ARP requests need a privilege, the window and the command line use
// HelperProbes (net/HelperProbes.h) instead, and SystemProbes serves the
// benchmarks and the probe tests that run as root.
#pragma once

#include "net/CancelEvent.h"
#include "net/EchoSweep.h"
#include "net/NetTools.h"
#include "net/Probes.h"
#include "net/SweepActivity.h"

#include <memory>

namespace qamo {

class SystemProbes final : public Probes {
public:
    // cancel (borrowed, must outlive this object): once raised, a probe
    // under way ends at once as failed (Ping -1, never 0 "no answer", which a
    // free search would take for a free address; the others false); only a
    // name lookup runs on (see NetTools for the exceptions on Windows).
    // Without one (the windows) the probes make their own, raised by Cancel().
    explicit SystemProbes(CancelHandle cancel = kNoCancel);
    ~SystemProbes() override;

    int Ping(const std::string& address, std::uint32_t timeoutMs) override;
    bool ResolveHostName(const std::string& address, std::string& name) override;
    HostName AskHostForName(const std::string& address) override;
    bool TestTcpPort(const std::string& address, const std::string& port) override;
    bool LookupMacAddress(const std::string& address, std::string& mac) override;
    std::string GetLocalHostName() override;
    std::string GetLocalIPv4Addresses() override;
    bool CanSendEchoRequests() override;
    LinkState GetLinkState(const std::string& address) override;
    EchoSweep& EchoSweeper() override { return *m_echoSweep; }
    void Cancel() override;
    void Resume() override;
    std::vector<bool> AnsweredArpLately(const std::vector<std::string>& addresses) override;
    // Whether the engine sweeps: what must not run beside one waits for it.
    SweepActivity& Sweeps() { return m_sweeps; }

private:
    std::unique_ptr<CancelEvent> m_ownCancel;  // when the caller gave none
    CancelHandle m_cancel;
    NetTools m_netTools;
    // Whether the engine below is sweeping; declared first, so that it
    // outlives the engine.
    SweepActivity m_sweeps;
    std::unique_ptr<EchoSweep> m_echoSweep;
};

}  // namespace qamo
