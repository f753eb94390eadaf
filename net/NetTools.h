// The three elementary probes the tool runs against other hosts: an ICMP echo
// request, a reverse name lookup and a TCP connection test. The main window
// owns one NetTools (through SystemProbes); the searches and the server test
// call it one host at a time. Every probe blocks until it has an outcome, or
// until the cancel handle it was given is raised (the command line's
// Ctrl-C); a reverse name lookup cannot be cut short and always runs to its
// end, and on Windows neither can an echo request (it ends with its
// time-out, at most a second in this tool).
#pragma once

#include "net/CancelHandle.h"
#include "net/NetToolsState.h"

#include <cstdint>
#include <string>

namespace qamo {

// How long TestTcpPort waits for a connection: about what Windows gives a
// blocking connect. The Linux default (about two minutes against a host that
// drops SYNs) would stall a scan.
inline constexpr int kTcpConnectTimeoutMs = 21000;

class NetTools {
public:
    // cancel: once raised, the waits for an answer end at once (borrowed;
    // must outlive this object). tcpConnectTimeoutMs: how long TestTcpPort
    // waits for an answer.
    explicit NetTools(CancelHandle cancel = kNoCancel, int tcpConnectTimeoutMs = kTcpConnectTimeoutMs);

    // One echo request without data to the dotted address: 1 answered, 0 no
    // answer within timeoutMs, -1 any other outcome (ICMP error, no route,
    // no usable socket, an address text that converts to 255.255.255.255,
    // a cancelled wait: never "no answer", which a free search would read
    // as a free address).
    int Ping(const std::string& address, std::uint32_t timeoutMs);

    // Reverse name of the dotted address. name is emptied first; true and
    // the name when one was found.
    bool ResolveHostName(const std::string& address, std::string& name);

    // True when a TCP connection to port (decimal text, read like atoi, only
    // 1..65500) could be established within the connect time-out. Nothing is
    // sent. False when cancelled.
    bool TestTcpPort(const std::string& address, const std::string& port);

private:
    CancelHandle m_cancel;
    int m_tcpConnectTimeoutMs;
    // This platform's own part (net/NetToolsState_linux.h, _windows.h).
    NetToolsState m_state;
};

}  // namespace qamo
