// The real probes behind the Probes seam: echo, name and port probes through
// one NetTools, the MAC and local host facts from LocalHost. The main window
// hands one SystemProbes to the searches and the server test; the command line
// gives its one a cancel handle that Ctrl-C raises.
#pragma once

#include "net/NetTools.h"
#include "net/Probes.h"

namespace qamo {

class SystemProbes final : public Probes {
public:
    // cancel (borrowed, must outlive this object): once raised, a probe under
    // way ends at once with "no answer" (see NetTools for the exceptions).
    explicit SystemProbes(CancelHandle cancel = kNoCancel) : m_netTools(cancel), m_cancel(cancel) {}

    int Ping(const std::string& address, std::uint32_t timeoutMs) override;
    bool ResolveHostName(const std::string& address, std::string& name) override;
    bool TestTcpPort(const std::string& address, const std::string& port) override;
    bool LookupMacAddress(const std::string& address, std::string& mac) override;
    std::string GetLocalHostName() override;
    std::string GetLocalIPv4Addresses() override;
    bool CanSendEchoRequests() override;

private:
    NetTools m_netTools;
    CancelHandle m_cancel;
};

}  // namespace qamo
