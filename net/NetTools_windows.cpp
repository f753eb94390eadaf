#include "net/NetTools.h"

#include "net/IcmpEcho.h"
#include "net/PortText.h"
#include "net/WideText.h"
#include "net/WinsockHandles.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>

#include <cstddef>
#include <vector>

namespace qamo {
namespace {

sockaddr_in Ipv4SocketAddress(const std::string& address, std::uint16_t port) {
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(port);
    socketAddress.sin_addr.s_addr = inet_addr(address.c_str());
    return socketAddress;
}

}  // namespace

NetTools::NetTools(CancelHandle cancel, int tcpConnectTimeoutMs)
    : m_cancel(cancel), m_tcpConnectTimeoutMs(tcpConnectTimeoutMs) {}

int NetTools::Ping(const std::string& address, std::uint32_t timeoutMs) {
    const IPAddr target = inet_addr(address.c_str());
    // Not an address: it converts to the broadcast address, which is no host.
    if (target == INADDR_NONE) {
        return -1;
    }
    // A fresh handle per request, so that a late answer of one request never
    // lands on the next.
    const IcmpHandle icmp;
    if (!icmp.IsValid()) {
        return -1;
    }
    std::vector<unsigned char> replies(EchoReplyBufferSize());
    // An echo request cannot be cut short; it ends with its time-out.
    char noData = 0;
    const DWORD count = ::IcmpSendEcho(icmp.Get(), target, &noData, 0, nullptr, replies.data(),
                                       static_cast<DWORD>(replies.size()), timeoutMs);
    if (count == 0) {
        // No answer within the time-out is IP_REQ_TIMED_OUT here, as is
        // every other failure's own code.
        return EchoOutcome(::GetLastError());
    }
    return EchoOutcome(reinterpret_cast<const ICMP_ECHO_REPLY*>(replies.data())->Status);
}

bool NetTools::ResolveHostName(const std::string& address, std::string& name) {
    name.clear();
    const sockaddr_in socketAddress = Ipv4SocketAddress(address, 0);
    // The wide form: a name is not cut down to the ANSI code page; the core
    // takes it as UTF-8. Every failure (no name, no answering name server)
    // means "no name".
    wchar_t host[NI_MAXHOST] = {};
    if (::GetNameInfoW(reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress, host,
                       NI_MAXHOST, nullptr, 0, NI_NAMEREQD) != 0) {
        return false;
    }
    name = Utf8FromWide(host);
    return !name.empty();
}

bool NetTools::TestTcpPort(const std::string& address, const std::string& port) {
    const int portNumber = ProbePortFromText(port);
    if (portNumber == 0) {
        return false;
    }
    const UniqueSocket socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    const SocketEvent connected;
    if (!socket.IsValid() || !connected.IsValid()) {
        return false;
    }
    // Non-blocking (WSAEventSelect makes it so) with the bounded time-out of
    // the tool rather than the system's own.
    if (::WSAEventSelect(socket.Get(), connected.Get(), FD_CONNECT) != 0) {
        return false;
    }
    const sockaddr_in target = Ipv4SocketAddress(address, static_cast<std::uint16_t>(portNumber));
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
        return true;
    }
    if (::WSAGetLastError() != WSAEWOULDBLOCK) {
        return false;
    }
    // The cancel event is listed first, so that it wins when both are set.
    const bool cancellable = m_cancel != kNoCancel;
    const HANDLE waitFor[2] = {cancellable ? m_cancel : connected.Get(), connected.Get()};
    const DWORD woken = ::WaitForMultipleObjects(cancellable ? 2 : 1, waitFor, FALSE,
                                                 static_cast<DWORD>(m_tcpConnectTimeoutMs));
    if (woken != WAIT_OBJECT_0 + (cancellable ? 1 : 0)) {
        return false;
    }
    WSANETWORKEVENTS events{};
    if (::WSAEnumNetworkEvents(socket.Get(), connected.Get(), &events) != 0) {
        return false;
    }
    return (events.lNetworkEvents & FD_CONNECT) != 0 && events.iErrorCode[FD_CONNECT_BIT] == 0;
}

}  // namespace qamo
