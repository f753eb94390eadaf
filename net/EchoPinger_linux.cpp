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

// A send the kernel refuses for want of room (full buffers, a full queue of
// the neighbour entry) is sent again this often, this far apart, before the
// request counts as not sent.
constexpr int kSendTries = 8;
constexpr auto kSendRetryGap = std::chrono::milliseconds(60);

// What a message on an echo socket's error queue means for the request
// (ReadEchoErrorQueue says which end it, the sender check who may); the
// rest, a redirect from the gateway above all, is read and ignored: the
// reply may still follow. Silent: this PC's own ARP got no answer.
enum class QueueVerdict { GoOn, Ends, Silent, NotSent };

QueueVerdict ErrorQueueEndsRequest(int fd, const EchoMatch& match, IcmpErrorSenderFilter& senders) {
    QueueVerdict verdict = QueueVerdict::GoOn;
    ReadEchoErrorQueue(fd, [&](const EchoSocketError& error) {
        if (!error.endsRequest || error.destination != match.target) return;
        // A kept raw socket also queues the errors of other requests to the
        // same address (another probe's, an earlier one's): only the one
        // that quotes this request counts.
        if (error.identity && (error.identity->sequence != match.identity.sequence ||
                               (match.checkId && error.identity->id != match.identity.id)))
            return;
        // This PC dropped the request itself for want of room: it never
        // left, which is no "no answer".
        if (error.local && (error.errnum == ENOBUFS || error.errnum == EAGAIN)) {
            verdict = QueueVerdict::NotSent;
        } else if (verdict != QueueVerdict::GoOn) {
            return;
        } else if (!error.local &&
                   senders.OwnNeighbourFailure(error.sender, error.icmpType, error.icmpCode)) {
            verdict = QueueVerdict::Silent;
        } else if (error.local || senders.Allowed(error.sender, match.target)) {
            verdict = QueueVerdict::Ends;
        }
    });
    return verdict;
}

int QueueCode(QueueVerdict verdict) {
    switch (verdict) {
    case QueueVerdict::NotSent:
        return kEchoNotSent;
    case QueueVerdict::Silent:
        return 0;
    default:
        return -1;
    }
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
        // Without IP_RECVERR a raw socket's send "succeeds" while the kernel
        // drops the request (a full neighbour table): with it the send fails
        // with ENOBUFS, and a later local failure reaches the error queue.
        const int on = 1;
        (void)setsockopt(echo.fd.Get(), IPPROTO_IP, IP_RECVERR, &on, sizeof on);
        DiscardQueuedPackets(echo.fd.Get());
        ReadEchoErrorQueue(echo.fd.Get(), [](const EchoSocketError&) {});  // earlier requests' failures
    }
    const EchoIdentity identity{m_echoId, ++m_echoSequence};
    const auto request = BuildEchoRequest(identity);
    for (int tries = 1;; ++tries) {
        if (::sendto(echo.fd.Get(), request.data(), request.size(), 0,
                     reinterpret_cast<const sockaddr*>(&target), sizeof target) >= 0) {
            break;
        }
        const int error = errno;
        const bool noRoom = error == ENOBUFS || error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
        // ENETUNREACH (no route) and EACCES (broadcast) end up here at once,
        // a request that found no room after its tries too: nothing left.
        if (!noRoom || tries >= kSendTries) {
            return kEchoNotSent;
        }
        // A pause that only a cancel cuts short (poll ignores fd -1).
        if (WaitForSocket(-1, 0, Clock::now() + kSendRetryGap, m_cancel).outcome == WaitOutcome::Cancelled) {
            return -1;
        }
    }
    // The time-out counts from the send that went out.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);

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
            const QueueVerdict verdict = ErrorQueueEndsRequest(echo.fd.Get(), match, senders);
            if (verdict != QueueVerdict::GoOn) {
                return QueueCode(verdict);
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
                const QueueVerdict verdict = ErrorQueueEndsRequest(echo.fd.Get(), match, senders);
                if (verdict == QueueVerdict::GoOn) {
                    continue;
                }
                return QueueCode(verdict);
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
        case EchoAnswer::Error: {
            const auto fields = ReadEchoAnswerFields(buffer, static_cast<std::size_t>(received),
                                                     source.sin_addr.s_addr, match.withIpHeader);
            if (fields &&
                senders.OwnNeighbourFailure(source.sin_addr.s_addr, fields->icmpType, fields->icmpCode)) {
                return 0;
            }
            // Only the target, its gateway or this PC may end the request.
            if (senders.Allowed(source.sin_addr.s_addr, target.sin_addr.s_addr)) {
                return -1;
            }
            break;
        }
        case EchoAnswer::NotOurs:
            break;
        }
    }
}

}  // namespace qamo
