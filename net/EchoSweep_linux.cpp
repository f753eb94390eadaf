#include "net/ArpSweep.h"
#include "net/CancelEvent.h"
#include "net/EchoPacket.h"
#include "net/EchoSocket_linux.h"
#include "net/IcmpErrorSender_linux.h"
#include "net/Probes.h"
#include "net/SweepSchedule.h"
#include "net/SweepWait_linux.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <ctime>
#include <random>
#include <system_error>

namespace qamo {
namespace {

// Room for the answers of a whole burst; the kernel caps it at rmem_max.
constexpr int kSocketBufferBytes = 1 << 20;
// How long to wait before trying again when the socket's send buffer is full.
constexpr auto kSendRetryDelay = std::chrono::milliseconds(1);

class LinuxEchoSweep final : public EchoSweep {
public:
    LinuxEchoSweep(int cancelFd, const SweepPace& pace) : m_cancelFd(cancelFd), m_pace(pace) {}

    bool Sweep(const std::vector<std::string>& addresses, std::uint32_t timeoutMs,
               const SweepResultHandler& onResult, std::stop_token stop) override;

private:
    // One run over one socket.
    struct Run {
        const std::vector<std::uint32_t>& targets;
        const SweepResultHandler& onResult;
        SweepSchedule& schedule;
        int fd;
        bool raw;
        std::uint16_t id;
        IcmpErrorSenderFilter senders;
    };

    static void SendDue(Run& run);
    static void ReadAnswers(Run& run);
    static void ReadErrorQueue(Run& run);
    // The code an answer gives its request; nullopt for an error that may
    // not end it (a sender that is neither the target, its gateway nor this PC).
    static std::optional<int> EchoCodeOf(Run& run, const EchoAnswerFields& fields, std::uint32_t source);
    // Ends the request with this sequence to target with its echo code.
    static void Settle(Run& run, std::uint16_t sequence, std::uint32_t target, int echo);

    int m_cancelFd;
    SweepPace m_pace;
    NeighbourLoad m_load;
    std::mt19937 m_random{std::random_device{}()};
};

bool LinuxEchoSweep::Sweep(const std::vector<std::string>& addresses, std::uint32_t timeoutMs,
                           const SweepResultHandler& onResult, std::stop_token stop) {
    if (addresses.empty()) return true;
    std::vector<std::uint32_t> targets;
    targets.reserve(addresses.size());
    // inet_addr as in Ping: a text that is no address becomes
    // 255.255.255.255, which the socket refuses (-1).
    for (const std::string& address : addresses) targets.push_back(inet_addr(address.c_str()));

    EchoSocket echo = OpenEchoSocket();
    if (!echo.fd) {
        for (std::size_t i = 0; i < targets.size(); ++i) {
            if (stop.stop_requested()) return false;
            onResult(i, SweepEchoCode(-1));
        }
        return true;
    }
    const int fd = echo.fd.Get();
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    (void)::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kSocketBufferBytes, sizeof kSocketBufferBytes);
    (void)::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSocketBufferBytes, sizeof kSocketBufferBytes);

    // Wakes the wait below when stop is requested from another thread.
    CancelEvent stopped;
    const std::stop_callback wake(stop, [&stopped] { stopped.Raise(); });

    SweepSchedule schedule(targets.size(), std::chrono::milliseconds(timeoutMs), m_pace, m_load,
                           static_cast<std::uint16_t>(m_random()));
    Run run{targets,
            onResult,
            schedule,
            fd,
            echo.mode == EchoSocketMode::Raw,
            static_cast<std::uint16_t>(m_random()),
            {}};

    while (!schedule.Finished()) {
        if (stop.stop_requested() || IsReadable(m_cancelFd)) return false;
        SendDue(run);
        const SweepTime now = SweepClock::now();
        const timespec timeout = TimeLeft(now, schedule.NextWake(now));
        pollfd entries[3] = {{fd, POLLIN, 0}, {stopped.Handle(), POLLIN, 0}, {m_cancelFd, POLLIN, 0}};
        const int ready = ::ppoll(entries, 3, &timeout, nullptr);
        if (ready < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category(), "ppoll");
        if (entries[1].revents != 0 || entries[2].revents != 0) return false;
        // Answers first: one that is already here counts even when its
        // time-out passes while we read it.
        if (entries[0].revents & POLLERR) ReadErrorQueue(run);
        if (entries[0].revents & POLLIN) ReadAnswers(run);
        for (const std::size_t index : schedule.TakeExpired(SweepClock::now()))
            onResult(index, SweepEchoCode(0));
    }
    return true;
}

void LinuxEchoSweep::SendDue(Run& run) {
    for (;;) {
        const SweepTime now = SweepClock::now();
        const auto index = run.schedule.SendDue(now);
        if (!index) return;
        const auto request = BuildEchoRequest({run.id, run.schedule.SequenceOf(*index)});
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = run.targets[*index];
        if (::sendto(run.fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&target),
                     sizeof target) >= 0) {
            run.schedule.Sent(*index, now);
            continue;
        }
        // A full send buffer is our own doing, not the address's: the
        // request has not left, so it is sent again shortly.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS || errno == EINTR) {
            run.schedule.Postpone(now + kSendRetryDelay);
            return;
        }
        // No route (ENETUNREACH), broadcast (EACCES), ...: not sent, as Ping says.
        run.schedule.NotSent(*index);
        run.onResult(*index, SweepEchoCode(kEchoNotSent));
    }
}

std::optional<int> LinuxEchoSweep::EchoCodeOf(Run& run, const EchoAnswerFields& fields,
                                              std::uint32_t source) {
    if (fields.kind == EchoAnswer::Reply) return 1;
    if (run.senders.OwnNeighbourFailure(source, fields.icmpType, fields.icmpCode)) return 0;
    // Only the target, its gateway or this PC may end a request.
    if (!run.senders.Allowed(source, fields.target)) return std::nullopt;
    return -1;
}

void LinuxEchoSweep::Settle(Run& run, std::uint16_t sequence, std::uint32_t target, int echo) {
    const auto index = run.schedule.WaitingFor(sequence);
    if (!index || run.targets[*index] != target) return;
    run.schedule.Answered(*index, SweepClock::now(), echo == 1);
    run.onResult(*index, SweepEchoCode(echo));
}

void LinuxEchoSweep::ReadAnswers(Run& run) {
    unsigned char buffer[1500];
    for (;;) {
        sockaddr_in source{};
        socklen_t sourceLength = sizeof source;
        const ssize_t received = ::recvfrom(run.fd, buffer, sizeof buffer, MSG_DONTWAIT,
                                            reinterpret_cast<sockaddr*>(&source), &sourceLength);
        if (received < 0) {
            if (errno == EINTR) continue;
            return;  // EAGAIN: read everything there was
        }
        const auto fields =
            ReadEchoAnswerFields(buffer, static_cast<std::size_t>(received), source.sin_addr.s_addr, run.raw);
        // A raw socket sees every echo reply of this host: ours carry our id.
        // A datagram socket puts its own id into the requests and hands it
        // only answers that carry that one.
        if (!fields || (run.raw && fields->identity.id != run.id)) continue;
        const std::optional<int> echo = EchoCodeOf(run, *fields, source.sin_addr.s_addr);
        if (echo) Settle(run, fields->identity.sequence, fields->target, *echo);
    }
}

// The datagram socket's ICMP errors: the request we sent comes back with the
// error, so its sequence and destination say which address it ends.
void LinuxEchoSweep::ReadErrorQueue(Run& run) {
    ReadEchoErrorQueue(run.fd, [&run](const EchoSocketError& error) {
        if (!error.endsRequest || !error.identity) return;
        if (!error.local && run.senders.OwnNeighbourFailure(error.sender, error.icmpType, error.icmpCode)) {
            Settle(run, error.identity->sequence, error.destination, 0);
            return;
        }
        if (!error.local && !run.senders.Allowed(error.sender, error.destination)) return;
        Settle(run, error.identity->sequence, error.destination, -1);
    });
}

}  // namespace

std::unique_ptr<EchoSweep> MakeKernelEchoSweep(int cancelFd, const SweepPace& pace) {
    return std::make_unique<LinuxEchoSweep>(cancelFd, pace);
}

}  // namespace qamo
