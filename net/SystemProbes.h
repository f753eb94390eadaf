// The real probes behind the Probes seam: echo, name and port probes through
// one NetTools, the MAC and local host facts from LocalHost. The main window
// hands one SystemProbes to the searches and the server test; the command line
// gives its one a cancel descriptor that Ctrl-C makes readable.
#pragma once

#include "net/EchoSweep.h"
#include "net/NetTools.h"
#include "net/Probes.h"

#include <memory>

namespace qamo {

class SystemProbes final : public Probes {
public:
    // cancelFd (borrowed, must outlive this object): once readable, a probe
    // under way ends at once as failed (Ping -1, never 0 "no answer", which a
    // free search would take for a free address; the others false); only a
    // name lookup runs on.
    explicit SystemProbes(int cancelFd = kNoCancelFd)
        : m_netTools(cancelFd), m_cancelFd(cancelFd), m_echoSweep(MakeEchoSweep(cancelFd)) {}

    int Ping(const std::string& address, std::uint32_t timeoutMs) override;
    bool ResolveHostName(const std::string& address, std::string& name) override;
    bool TestTcpPort(const std::string& address, const std::string& port) override;
    bool LookupMacAddress(const std::string& address, std::string& mac) override;
    std::string GetLocalHostName() override;
    std::string GetLocalIPv4Addresses() override;
    bool CanSendEchoRequests() override;
    LinkState GetLinkState(const std::string& address) override;
    EchoSweep* EchoSweeper() override { return m_echoSweep.get(); }

private:
    NetTools m_netTools;
    int m_cancelFd;
    std::unique_ptr<EchoSweep> m_echoSweep;
};

}  // namespace qamo
