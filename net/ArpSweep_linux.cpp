#include "net/ArpSweep.h"

#include "net/ArpPacket.h"
#include "net/CancelEvent.h"
#include "net/EchoPacket.h"
#include "net/EchoSocket_linux.h"
#include "net/IcmpErrorSender_linux.h"
#include "net/Ipv4Interfaces.h"
#include "net/MacAddress.h"
#include "net/NeighbourTable_linux.h"
#include "net/Probes.h"
#include "net/RawSockets.h"
#include "net/SweepWait_linux.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/errqueue.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <random>
#include <system_error>
#include <unordered_map>

namespace qamo {
namespace {

// Room for the answers of a whole burst; the kernel caps it at rmem_max.
constexpr int kSocketBufferBytes = 1 << 20;
// A full send buffer (EAGAIN, ENOBUFS) is our own doing: the same request
// is sent again after this pause, up to kMaxBufferRetries times (over a
// second in all), before its address is reported as not sent.
constexpr auto kBufferRetryDelay = std::chrono::milliseconds(1);
constexpr int kMaxBufferRetries = 1000;
// The kernel found no room for the neighbour entry an echo request to an
// on-link host needs (sendto fails with EINVAL, "neighbor table overflow!"
// in the kernel log). Entries of silent addresses are freed a few seconds
// after they failed, so the request is tried again for about 10 s before the
// address is reported (SweepUnsent::NeighbourTable).
constexpr auto kNeighbourRetryDelay = std::chrono::milliseconds(100);
constexpr int kMaxNeighbourRetries = 100;
// How far the ARP pace may catch up after a late wake-up: 10 ms, 20
// requests in a row at the default rate.
constexpr auto kArpCatchUp = std::chrono::milliseconds(10);

bool IsBufferShortage(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS || error == EINTR;
}

// An interface whose link-local neighbours are asked by ARP.
struct ArpInterface {
    unsigned index = 0;
    std::uint32_t address = 0;  // ours, network order
    std::uint32_t netmask = 0;
    unsigned char mac[6] = {};
};

// How each address is asked.
struct TargetPlan {
    // Index into the ARP interfaces, or -1: the echo request goes straight
    // to the kernel (own address, beyond a gateway, already in the neighbour
    // table, the subnet's broadcast address, no route: as Ping would send it).
    int arpInterface = -1;
    std::string knownMac;    // from the neighbour table
    bool confirmed = false;  // the table's entry is reachable: ARP answered just now
    bool inTable = false;    // the echo request needs no new neighbour entry
};

class ArpEchoSweep final : public EchoSweep {
public:
    ArpEchoSweep(SweepSockets sockets, int cancelFd, const SweepPace& pace)
        : m_sockets(std::move(sockets)),
          m_cancelFd(cancelFd),
          m_pace(pace),
          m_fallback(MakeKernelEchoSweep(cancelFd, pace)) {
        m_pace.arpPerSecond = std::clamp<std::uint32_t>(m_pace.arpPerSecond, 1, kMaxArpPerSecond);
    }

    bool Sweep(const std::vector<std::string>& addresses, std::uint32_t timeoutMs,
               const SweepResultHandler& onResult, std::stop_token stop) override;
    void SetArpRate(std::uint32_t perSecond) override {
        m_pace.arpPerSecond = std::clamp<std::uint32_t>(perSecond, 1, kMaxArpPerSecond);
    }

private:
    enum class State : std::uint8_t { ArpQueued, ArpSent, EchoQueued, EchoSent, Done };

    struct Target {
        std::uint32_t address = 0;
        int arpInterface = -1;
        State state = State::ArpQueued;
        SweepTime deadline{};
        std::uint16_t sequence = 0;
        int bufferRetries = 0;
        int neighbourRetries = 0;
        bool inTable = false;       // the kernel had an entry before the sweep
        bool newNeighbour = false;  // the echo request makes the kernel create an entry
        NeighbourLoad::Entry entry{};
        bool holdsEntry = false;
        SweepEcho outcome;
    };

    // One run: the context the named steps below work on.
    struct Run {
        Run(const SweepResultHandler& handler, std::chrono::milliseconds wait)
            : onResult(handler), timeout(wait) {}

        std::vector<Target> targets;
        std::vector<ArpInterface> interfaces;
        const SweepResultHandler& onResult;
        std::chrono::milliseconds timeout;
        int icmp = -1;
        int arp = -1;
        std::uint16_t id = 0;
        std::uint16_t nextSequence = 0;
        std::deque<std::size_t> arpQueue;
        std::deque<std::size_t> echoQueue;
        std::unordered_map<std::uint32_t, std::size_t> arpWaiting;   // by address
        std::unordered_map<std::uint16_t, std::size_t> echoWaiting;  // by sequence
        std::unordered_map<std::uint32_t, std::size_t> echoByAddress;
        std::deque<std::pair<SweepTime, std::size_t>> arpDeadlines;   // in send order
        std::deque<std::pair<SweepTime, std::size_t>> echoDeadlines;  // in send order
        SweepTime nextArp{};
        SweepTime nextEcho{};
        std::size_t outcomes = 0;
        IcmpErrorSenderFilter senders;
    };

    bool OpenSockets(SweepSockets& opened);
    std::vector<TargetPlan> PlanTargets(const std::vector<std::uint32_t>& addresses,
                                        std::vector<ArpInterface>& interfaces) const;
    void SendDueArp(Run& run, SweepTime now);
    void SendDueEcho(Run& run, SweepTime now);
    void ReadArpReplies(Run& run);
    void ReadEchoAnswers(Run& run);
    void ReadLocalErrors(Run& run);
    void TakeExpired(Run& run, SweepTime now);
    SweepTime NextWake(Run& run, SweepTime now);
    void Settle(Run& run, std::size_t index, int echo, SweepUnsent unsent = SweepUnsent::No);
    // An echo request that did not leave: queued again, or reported.
    void RetryEcho(Run& run, std::size_t index, int error, SweepTime now);

    SweepSockets m_sockets;
    int m_cancelFd;
    SweepPace m_pace;
    std::unique_ptr<EchoSweep> m_fallback;
    NeighbourLoad m_load;
    std::mt19937 m_random{std::random_device{}()};
};

bool ArpEchoSweep::OpenSockets(SweepSockets& opened) {
    if (m_sockets.icmp && m_sockets.arp) return true;
    // A fresh raw socket first: IP_RECVERR below must not reach the socket
    // that a window kept for its one-at-a-time pings.
    // A process without the capability (the probe helper after its drop)
    // sweeps on the sockets it kept for sweeps alone.
    opened.icmp = OpenRawIcmpSocket();
    if (!opened.icmp) opened.icmp = DuplicateKeptSweepIcmpSocket();
    opened.arp = OpenArpPacketSocket();
    if (!opened.arp) opened.arp = DuplicateKeptSweepArpSocket();
    return opened.icmp && opened.arp;
}

std::vector<TargetPlan> ArpEchoSweep::PlanTargets(const std::vector<std::uint32_t>& addresses,
                                                  std::vector<ArpInterface>& interfaces) const {
    const std::vector<Ipv4InterfaceAddress> own = ListIpv4InterfaceAddresses();
    const auto neighbours = ReadNeighbourEntries();
    std::vector<TargetPlan> plans(addresses.size());
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const std::uint32_t address = addresses[i];
        if (address == INADDR_NONE) continue;  // the kernel refuses it, as in Ping
        const auto isOwn = std::any_of(own.begin(), own.end(), [address](const Ipv4InterfaceAddress& a) {
            return a.address == address;
        });
        if (isOwn) continue;
        // The subnet of an interface that speaks ARP: the kernel's connected
        // route puts the address on that link.
        const auto link = std::find_if(own.begin(), own.end(), [address](const Ipv4InterfaceAddress& a) {
            const unsigned usable = IFF_UP | IFF_RUNNING;
            return (a.flags & usable) == usable &&
                   (a.flags & (IFF_LOOPBACK | IFF_NOARP | IFF_POINTOPOINT)) == 0 && a.hasMac &&
                   a.netmask != 0 && (address & a.netmask) == (a.address & a.netmask);
        });
        if (link == own.end()) continue;  // beyond a gateway, or no route
        // The subnet's broadcast address: Ping's socket refuses it (EACCES).
        if ((address | link->netmask) == address && link->netmask != INADDR_BROADCAST) continue;
        // An entry set by hand or confirmed just now: ask the host by echo
        // only. Any other (stale) entry may outlive its host: ask by ARP.
        const auto known = neighbours.find(address);
        if (known != neighbours.end()) {
            plans[i].inTable = true;
            if (known->second.permanent || known->second.confirmed) {
                plans[i].knownMac = FormatMacAddress(known->second.mac.data());
                plans[i].confirmed = known->second.confirmed;
                continue;
            }
        }
        auto interface =
            std::find_if(interfaces.begin(), interfaces.end(), [&](const ArpInterface& candidate) {
                return candidate.index == link->interfaceIndex && candidate.address == link->address;
            });
        if (interface == interfaces.end()) {
            ArpInterface added;
            added.index = link->interfaceIndex;
            added.address = link->address;
            added.netmask = link->netmask;
            std::memcpy(added.mac, link->mac, 6);
            interfaces.push_back(added);
            interface = interfaces.end() - 1;
        }
        plans[i].arpInterface = static_cast<int>(interface - interfaces.begin());
    }
    return plans;
}

bool ArpEchoSweep::Sweep(const std::vector<std::string>& addresses, std::uint32_t timeoutMs,
                         const SweepResultHandler& onResult, std::stop_token stop) {
    if (addresses.empty()) return true;
    SweepSockets opened;
    if (!OpenSockets(opened)) return m_fallback->Sweep(addresses, timeoutMs, onResult, stop);
    const int icmp = m_sockets.icmp ? m_sockets.icmp.Get() : opened.icmp.Get();
    const int arp = m_sockets.arp ? m_sockets.arp.Get() : opened.arp.Get();
    // Only ARP replies to our own MAC, whatever the socket is bound to later.
    if (!LockArpReplyFilter(arp)) return m_fallback->Sweep(addresses, timeoutMs, onResult, stop);

    Run run(onResult, std::chrono::milliseconds(timeoutMs));
    run.icmp = icmp;
    run.arp = arp;
    run.id = static_cast<std::uint16_t>(m_random());
    run.nextSequence = static_cast<std::uint16_t>(m_random());

    std::vector<std::uint32_t> targets;
    targets.reserve(addresses.size());
    // inet_addr as in Ping: a text that is no address becomes
    // 255.255.255.255, which the socket refuses (-1).
    for (const std::string& address : addresses) targets.push_back(inet_addr(address.c_str()));
    const std::vector<TargetPlan> plans = PlanTargets(targets, run.interfaces);
    run.targets.resize(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        Target& target = run.targets[i];
        target.address = targets[i];
        target.arpInterface = plans[i].arpInterface;
        target.outcome.mac = plans[i].knownMac;
        target.outcome.arpAnswered = plans[i].confirmed;
        target.inTable = plans[i].inTable;
        if (target.arpInterface >= 0) {
            run.arpQueue.push_back(i);
        } else {
            target.state = State::EchoQueued;
            run.echoQueue.push_back(i);
        }
    }

    for (const int fd : {icmp, arp}) (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    (void)::setsockopt(icmp, SOL_SOCKET, SO_RCVBUF, &kSocketBufferBytes, sizeof kSocketBufferBytes);
    (void)::setsockopt(arp, SOL_SOCKET, SO_RCVBUF, &kSocketBufferBytes, sizeof kSocketBufferBytes);
    // Requests the kernel could not send come back on the error queue.
    const int on = 1;
    (void)::setsockopt(icmp, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    // The interface the route uses; a range over several links (rare) reads
    // from all and checks each reply's interface.
    sockaddr_ll bound{};
    bound.sll_family = AF_PACKET;
    bound.sll_protocol = htons(ETH_P_ARP);
    bound.sll_ifindex = run.interfaces.size() == 1 ? static_cast<int>(run.interfaces.front().index) : 0;
    if (!run.interfaces.empty() && ::bind(arp, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0)
        throw std::system_error(errno, std::generic_category(), "bind packet socket");
    DiscardQueuedPackets(arp);
    DiscardQueuedPackets(icmp);

    // Wakes the wait below when stop is requested from another thread.
    CancelEvent stopped;
    const std::stop_callback wake(stop, [&stopped] { stopped.Raise(); });

    while (run.outcomes < run.targets.size()) {
        if (stop.stop_requested() || IsReadable(m_cancelFd)) return false;
        SweepTime now = SweepClock::now();
        SendDueArp(run, now);
        SendDueEcho(run, now);
        now = SweepClock::now();
        const timespec timeout = TimeLeft(now, NextWake(run, now));
        pollfd entries[4] = {
            {icmp, POLLIN, 0}, {arp, POLLIN, 0}, {stopped.Handle(), POLLIN, 0}, {m_cancelFd, POLLIN, 0}};
        const int ready = ::ppoll(entries, 4, &timeout, nullptr);
        if (ready < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category(), "ppoll");
        if (entries[2].revents != 0 || entries[3].revents != 0) return false;
        // Answers first: one that is already here counts even when its
        // time-out passes while we read it.
        if (entries[0].revents & POLLERR) ReadLocalErrors(run);
        if (entries[0].revents & POLLIN) ReadEchoAnswers(run);
        if (entries[1].revents & POLLIN) ReadArpReplies(run);
        TakeExpired(run, SweepClock::now());
    }
    return true;
}

void ArpEchoSweep::SendDueArp(Run& run, SweepTime now) {
    const auto gap = std::chrono::duration_cast<SweepClock::duration>(std::chrono::seconds(1)) /
                     static_cast<SweepClock::rep>(m_pace.arpPerSecond);
    while (!run.arpQueue.empty() && run.nextArp <= now) {
        const std::size_t index = run.arpQueue.front();
        Target& target = run.targets[index];
        const ArpInterface& interface = run.interfaces[static_cast<std::size_t>(target.arpInterface)];
        const auto request = BuildArpRequest(interface.mac, interface.address, target.address);
        sockaddr_ll broadcast{};
        broadcast.sll_family = AF_PACKET;
        broadcast.sll_protocol = htons(ETH_P_ARP);
        broadcast.sll_ifindex = static_cast<int>(interface.index);
        broadcast.sll_halen = 6;
        std::memset(broadcast.sll_addr, 0xFF, 6);
        if (::sendto(run.arp, request.data(), request.size(), 0,
                     reinterpret_cast<const sockaddr*>(&broadcast), sizeof broadcast) < 0) {
            const int error = errno;
            if (IsBufferShortage(error) && ++target.bufferRetries <= kMaxBufferRetries) {
                run.nextArp = now + kBufferRetryDelay;
                return;
            }
            // The link went away, or the kernel never took the request.
            run.arpQueue.pop_front();
            Settle(run, index, -1, SweepUnsent::Unsent);
            continue;
        }
        run.arpQueue.pop_front();
        target.state = State::ArpSent;
        target.deadline = now + run.timeout;
        run.arpWaiting[target.address] = index;
        run.arpDeadlines.emplace_back(target.deadline, index);
        // Paced from the planned time, so that a late wake-up (a loaded
        // machine wakes us a few milliseconds late) does not lower the rate,
        // yet never bursts more than kArpCatchUp behind.
        run.nextArp = std::max(run.nextArp + gap, now - kArpCatchUp);
    }
}

void ArpEchoSweep::SendDueEcho(Run& run, SweepTime now) {
    while (!run.echoQueue.empty() && run.nextEcho <= now && run.echoWaiting.size() < m_pace.maxInFlight) {
        const std::size_t index = run.echoQueue.front();
        Target& target = run.targets[index];
        // A host that answered our ARP gets a kernel entry with this request,
        // held for up to answeredHold: keep our share under the budget.
        target.newNeighbour = target.outcome.arpAnswered && !target.inTable;
        if (target.newNeighbour && !target.holdsEntry && m_load.Held(now) >= m_pace.neighbourBudget) return;
        target.sequence = run.nextSequence++;
        const auto request = BuildEchoRequest({run.id, target.sequence});
        sockaddr_in destination{};
        destination.sin_family = AF_INET;
        destination.sin_addr.s_addr = target.address;
        if (::sendto(run.icmp, request.data(), request.size(), 0,
                     reinterpret_cast<const sockaddr*>(&destination), sizeof destination) < 0) {
            const int error = errno;
            run.echoQueue.pop_front();
            RetryEcho(run, index, error, now);
            if (target.state == State::EchoQueued) return;  // queued again in front: wait
            continue;
        }
        run.echoQueue.pop_front();
        if (target.newNeighbour) {
            const SweepTime release = now + m_pace.answeredHold;
            target.entry = target.holdsEntry ? m_load.Extend(target.entry, release) : m_load.Add(release);
            target.holdsEntry = true;
        }
        target.state = State::EchoSent;
        target.deadline = now + run.timeout;
        run.echoWaiting[target.sequence] = index;
        run.echoByAddress[target.address] = index;
        run.echoDeadlines.emplace_back(target.deadline, index);
        run.nextEcho = now + m_pace.gap;
    }
}

void ArpEchoSweep::RetryEcho(Run& run, std::size_t index, int error, SweepTime now) {
    Target& target = run.targets[index];
    if (IsBufferShortage(error) && ++target.bufferRetries <= kMaxBufferRetries) {
        target.state = State::EchoQueued;
        run.echoQueue.push_front(index);
        run.nextEcho = now + kBufferRetryDelay;
        return;
    }
    // No room for the neighbour entry of a host that answered ARP.
    const bool neighbourShortage = target.newNeighbour && (error == EINVAL || error == ENOBUFS);
    if (neighbourShortage && ++target.neighbourRetries <= kMaxNeighbourRetries) {
        target.state = State::EchoQueued;
        run.echoQueue.push_front(index);
        run.nextEcho = now + kNeighbourRetryDelay;
        return;
    }
    if (neighbourShortage) {
        Settle(run, index, -1, SweepUnsent::NeighbourTable);
    } else if (IsBufferShortage(error)) {
        Settle(run, index, -1, SweepUnsent::Unsent);
    } else {
        // No route (ENETUNREACH), broadcast (EACCES), ...: not sent, as Ping says.
        Settle(run, index, kEchoNotSent);
    }
}

void ArpEchoSweep::ReadArpReplies(Run& run) {
    unsigned char packet[256];
    for (;;) {
        sockaddr_ll from{};
        socklen_t fromLength = sizeof from;
        const ssize_t received = ::recvfrom(run.arp, packet, sizeof packet, MSG_DONTWAIT,
                                            reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (received < 0) {
            if (errno == EINTR) continue;
            return;
        }
        const auto reply = ReadArpReply(packet, static_cast<std::size_t>(received));
        if (!reply) continue;
        const auto waiting = run.arpWaiting.find(reply->sender);
        if (waiting == run.arpWaiting.end()) continue;
        const std::size_t index = waiting->second;
        Target& target = run.targets[index];
        // The reply must come over the link we asked on.
        if (static_cast<unsigned>(from.sll_ifindex) !=
            run.interfaces[static_cast<std::size_t>(target.arpInterface)].index)
            continue;
        run.arpWaiting.erase(waiting);
        target.outcome.arpAnswered = true;
        target.outcome.mac = FormatMacAddress(reply->mac.data());
        target.state = State::EchoQueued;
        run.echoQueue.push_back(index);
    }
}

void ArpEchoSweep::ReadEchoAnswers(Run& run) {
    constexpr int kMaxPendingErrors = 64;
    int pendingErrors = 0;
    unsigned char buffer[1500];
    for (;;) {
        sockaddr_in source{};
        socklen_t sourceLength = sizeof source;
        const ssize_t received = ::recvfrom(run.icmp, buffer, sizeof buffer, MSG_DONTWAIT,
                                            reinterpret_cast<sockaddr*>(&source), &sourceLength);
        if (received < 0) {
            // EAGAIN: read everything there was. Any other error is the one
            // an ICMP message left pending (IP_RECVERR); reading it cleared
            // it, and the message itself is still queued.
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            if (++pendingErrors > kMaxPendingErrors) return;
            continue;
        }
        const auto fields =
            ReadEchoAnswerFields(buffer, static_cast<std::size_t>(received), source.sin_addr.s_addr, true);
        // A raw socket sees every echo reply of this host: ours carry our id.
        if (!fields || fields->identity.id != run.id) continue;
        const auto waiting = run.echoWaiting.find(fields->identity.sequence);
        if (waiting == run.echoWaiting.end() || run.targets[waiting->second].address != fields->target)
            continue;
        const bool reply = fields->kind == EchoAnswer::Reply;
        // Only the target, its gateway or this PC may end a request.
        if (!reply && !run.senders.Allowed(source.sin_addr.s_addr, fields->target)) continue;
        Settle(run, waiting->second, reply ? 1 : -1);
    }
}

// With IP_RECVERR the raw socket's error queue holds the requests that this
// PC's own stack failed to send (ICMP errors from others arrive as packets
// and are read above).
void ArpEchoSweep::ReadLocalErrors(Run& run) {
    ReadEchoErrorQueue(run.icmp, [&](const EchoSocketError& error) {
        if (!error.local) return;
        const auto sent = run.echoByAddress.find(error.destination);
        if (sent == run.echoByAddress.end()) return;
        const std::size_t index = sent->second;
        Target& target = run.targets[index];
        if (target.state != State::EchoSent) return;
        run.echoWaiting.erase(target.sequence);
        run.echoByAddress.erase(sent);
        RetryEcho(run, index, error.errnum, SweepClock::now());
    });
}

void ArpEchoSweep::TakeExpired(Run& run, SweepTime now) {
    while (!run.arpDeadlines.empty() && run.arpDeadlines.front().first <= now) {
        const auto [deadline, index] = run.arpDeadlines.front();
        run.arpDeadlines.pop_front();
        Target& target = run.targets[index];
        if (target.state != State::ArpSent || target.deadline != deadline) continue;
        run.arpWaiting.erase(target.address);
        // No ARP answer: nobody uses the address on this link, as a Ping
        // would find (its kernel asks by ARP too).
        Settle(run, index, 0);
    }
    while (!run.echoDeadlines.empty() && run.echoDeadlines.front().first <= now) {
        const auto [deadline, index] = run.echoDeadlines.front();
        run.echoDeadlines.pop_front();
        Target& target = run.targets[index];
        if (target.state != State::EchoSent || target.deadline != deadline) continue;
        Settle(run, index, 0);
    }
}

SweepTime ArpEchoSweep::NextWake(Run& run, SweepTime now) {
    SweepTime wake = now + std::chrono::seconds(1);
    if (!run.arpQueue.empty()) wake = std::min(wake, std::max(run.nextArp, now));
    if (!run.echoQueue.empty() && run.echoWaiting.size() < m_pace.maxInFlight) {
        SweepTime echo = std::max(run.nextEcho, now);
        const Target& front = run.targets[run.echoQueue.front()];
        if (front.outcome.arpAnswered && !front.inTable && m_load.Held(now) >= m_pace.neighbourBudget)
            echo = std::max(echo, m_load.NextRelease(now));
        wake = std::min(wake, echo);
    }
    if (!run.arpDeadlines.empty()) wake = std::min(wake, run.arpDeadlines.front().first);
    if (!run.echoDeadlines.empty()) wake = std::min(wake, run.echoDeadlines.front().first);
    return wake;
}

void ArpEchoSweep::Settle(Run& run, std::size_t index, int echo, SweepUnsent unsent) {
    Target& target = run.targets[index];
    if (target.state == State::Done) return;
    if (target.state == State::EchoSent) {
        run.echoWaiting.erase(target.sequence);
        run.echoByAddress.erase(target.address);
    }
    target.state = State::Done;
    target.outcome.echo = echo;
    target.outcome.unsent = unsent;
    ++run.outcomes;
    run.onResult(index, target.outcome);
}

}  // namespace

std::unique_ptr<EchoSweep> MakeArpEchoSweep(SweepSockets sockets, CancelHandle cancel,
                                            const SweepPace& pace) {
    return std::make_unique<ArpEchoSweep>(std::move(sockets), cancel, pace);
}

std::unique_ptr<EchoSweep> MakeEchoSweep(CancelHandle cancel, const SweepPace& pace) {
    return MakeArpEchoSweep({}, cancel, pace);
}

}  // namespace qamo
