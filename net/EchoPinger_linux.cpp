#include "net/EchoPinger.h"

#include "net/DeadlineWait.h"
#include "net/EchoPacket.h"
#include "net/EchoSocket_linux.h"
#include "net/IcmpErrorSender_linux.h"
#include "net/Probes.h"
#include "net/RawSockets.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <random>

namespace qamo {
namespace {

using Clock = std::chrono::steady_clock;

// Failed receives a raw echo socket may see in one request (each clears one
// pending error that an ICMP message left).
constexpr int kMaxPendingErrors = 64;

// True when a message on a datagram echo socket's error queue ends the
// request (ReadEchoErrorQueue says which do, the sender check who may); the
// rest, a redirect from the gateway above all, is read and ignored: the
// reply may still follow.
bool ErrorQueueEndsRequest(int fd, std::uint32_t target, IcmpErrorSenderFilter& senders) {
    bool ends = false;
    ReadEchoErrorQueue(fd, [&](const EchoSocketError& error) {
        if (!error.endsRequest || error.destination != target) return;
        if (error.local || senders.Allowed(error.sender, target)) ends = true;
    });
    return ends;
}

}  // namespace

EchoPinger::EchoPinger(CancelHandle cancel) : m_cancel(cancel) {
    std::random_device random;
    m_echoId = static_cast<std::uint16_t>(random());
    m_echoSequence = static_cast<std::uint16_t>(random());
}

int EchoPinger::Ping(std::uint32_t address, std::uint32_t timeoutMs) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = address;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);

    // A fresh socket per request, so that a late answer or error of one
    // request never lands on the next.
    EchoSocket echo = OpenEchoSocket();
    if (!echo.fd) {
        return kEchoNotSent;
    }
    const bool datagram = echo.mode == EchoSocketMode::Datagram;
    // A kept raw socket is shared and hears every echo reply of the host:
    // drop what came in before this request.
    if (!datagram) {
        DiscardQueuedPackets(echo.fd.Get());
    }
    const EchoIdentity identity{m_echoId, ++m_echoSequence};
    const auto request = BuildEchoRequest(identity);
    // ENETUNREACH (no route) and EACCES (broadcast) end up here: nothing left.
    if (::sendto(echo.fd.Get(), request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&target),
                 sizeof target) < 0) {
        return kEchoNotSent;
    }

    EchoMatch match;
    match.withIpHeader = !datagram;
    // The kernel puts its own id into requests sent on a datagram socket and
    // hands that socket only replies carrying it.
    match.checkId = !datagram;
    match.target = target.sin_addr.s_addr;
    match.identity = identity;

    int pendingErrors = 0;
    // Read only when an ICMP error arrives.
    IcmpErrorSenderFilter senders;
    unsigned char buffer[1500];
    for (;;) {
        const WaitResult wait = WaitForSocket(echo.fd.Get(), POLLIN, deadline, m_cancel);
        if (wait.outcome == WaitOutcome::TimedOut) {
            return 0;
        }
        if (wait.outcome != WaitOutcome::Ready || (wait.revents & (POLLHUP | POLLNVAL)) != 0) {
            return -1;
        }
        // POLLERR: an ICMP message about our request on the datagram
        // socket's error queue, or a local failure.
        if ((wait.revents & POLLERR) != 0) {
            // A kept raw socket may carry another request's failure (a
            // sweep sets IP_RECVERR on it): the destination tells.
            if (ErrorQueueEndsRequest(echo.fd.Get(), target.sin_addr.s_addr, senders)) {
                return -1;
            }
            // A raw socket's pending error is cleared by the receive below.
            if (datagram && (wait.revents & POLLIN) == 0) {
                continue;
            }
        }
        sockaddr_in source{};
        socklen_t sourceLength = sizeof source;
        const ssize_t received = ::recvfrom(echo.fd.Get(), buffer, sizeof buffer, MSG_DONTWAIT,
                                            reinterpret_cast<sockaddr*>(&source), &sourceLength);
        if (received < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                continue;
            }
            // On a datagram socket a queued ICMP message also fails one
            // receive (a redirect with EREMOTEIO); the error queue says
            // whether it ends the request.
            if (datagram) {
                if (!ErrorQueueEndsRequest(echo.fd.Get(), target.sin_addr.s_addr, senders)) {
                    continue;
                }
                return -1;
            }
            // On a raw socket some ICMP errors (port or protocol unreachable,
            // from anyone) also leave a pending socket error that fails one
            // receive; the message itself is queued and judged by its sender
            // below. Bounded, in case the socket fails for good.
            if (++pendingErrors <= kMaxPendingErrors) {
                continue;
            }
            return -1;
        }
        switch (
            ClassifyEchoAnswer(buffer, static_cast<std::size_t>(received), source.sin_addr.s_addr, match)) {
        case EchoAnswer::Reply:
            return 1;
        case EchoAnswer::Error:
            // Only the target, its gateway or this PC may end the request.
            if (senders.Allowed(source.sin_addr.s_addr, target.sin_addr.s_addr)) {
                return -1;
            }
            break;
        case EchoAnswer::NotOurs:
            break;
        }
    }
}

}  // namespace qamo
