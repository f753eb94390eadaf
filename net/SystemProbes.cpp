#include "net/SystemProbes.h"

#include "net/EchoSocket.h"
#include "net/LocalHost.h"

namespace qamo {

int SystemProbes::Ping(const std::string& address, std::uint32_t timeoutMs) {
    return m_netTools.Ping(address, timeoutMs);
}

bool SystemProbes::ResolveHostName(const std::string& address, std::string& name) {
    return m_netTools.ResolveHostName(address, name);
}

bool SystemProbes::TestTcpPort(const std::string& address, const std::string& port) {
    return m_netTools.TestTcpPort(address, port);
}

bool SystemProbes::LookupMacAddress(const std::string& address, std::string& mac) {
    return qamo::LookupMacAddress(address, mac, m_cancel);
}

std::string SystemProbes::GetLocalHostName() { return qamo::GetLocalHostName(); }

std::string SystemProbes::GetLocalIPv4Addresses() { return qamo::GetLocalIPv4Addresses(); }

LinkState SystemProbes::GetLinkState(const std::string& address) { return ReadLinkState(address); }

bool SystemProbes::CanSendEchoRequests() { return ProbeEchoSocketMode() != EchoSocketMode::None; }

}  // namespace qamo
