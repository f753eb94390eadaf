#include "net/NetTools.h"

#include "net/DeadlineWait.h"
#include "net/PortText.h"
#include "net/UniqueFd.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace qamo {
namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in Ipv4SocketAddress(const std::string& address, std::uint16_t port) {
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(port);
    // inet_addr: a text that is no address gives 255.255.255.255, which the
    // sockets then refuse (no SO_BROADCAST is ever set).
    socketAddress.sin_addr.s_addr = inet_addr(address.c_str());
    return socketAddress;
}

}  // namespace

NetTools::NetTools(CancelHandle cancel, int tcpConnectTimeoutMs)
    : m_cancel(cancel), m_tcpConnectTimeoutMs(tcpConnectTimeoutMs), m_state{EchoPinger(cancel)} {}

int NetTools::Ping(const std::string& address, std::uint32_t timeoutMs) {
    // inet_addr: a text that is no address gives 255.255.255.255, which the
    // socket then refuses (no SO_BROADCAST is ever set).
    return m_state.pinger.Ping(inet_addr(address.c_str()), timeoutMs);
}

bool NetTools::ResolveHostName(const std::string& address, std::string& name) {
    name.clear();
    const sockaddr_in socketAddress = Ipv4SocketAddress(address, 0);
    char host[NI_MAXHOST] = {};
    // Without a name the resolver says EAI_NONAME, or EAI_AGAIN when no name
    // server answers: both mean "no name", as does every other failure.
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress, host,
                      sizeof host, nullptr, 0, NI_NAMEREQD) != 0) {
        return false;
    }
    name = host;
    return true;
}

bool NetTools::TestTcpPort(const std::string& address, const std::string& port) {
    const int portNumber = ProbePortFromText(port);
    if (portNumber == 0) {
        return false;
    }
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) {
        return false;
    }
    const sockaddr_in target = Ipv4SocketAddress(address, static_cast<std::uint16_t>(portNumber));
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(m_tcpConnectTimeoutMs);
    // Non-blocking connect and poll: a blocking connect cannot be given a
    // time-out of its own (SO_SNDTIMEO ends it with EINPROGRESS).
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
        return true;
    }
    if (errno != EINPROGRESS) {
        return false;
    }
    if (WaitForSocket(fd.Get(), POLLOUT, deadline, m_cancel).outcome != WaitOutcome::Ready) {
        return false;
    }
    int error = 0;
    socklen_t errorLength = sizeof error;
    if (::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &errorLength) != 0) {
        return false;
    }
    return error == 0;
}

}  // namespace qamo
