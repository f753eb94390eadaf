#include "net/ArpSweep.h"

#include "net/ArpPacket.h"
#include "net/ArpSweepSchedule.h"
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
#include <array>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>
#include <unordered_map>

namespace qamo {
namespace {

// Room for the answers of a whole burst; the kernel caps it at rmem_max.
constexpr int kSocketBufferBytes = 1 << 20;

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

// How each address is asked, and what the sweep learned of it.
struct Target {
    std::uint32_t address = 0;
    // Index into the ARP interfaces, or -1: the echo request goes to the
    // kernel (own address, beyond a gateway, the subnet's broadcast address,
    // no route: as Ping would send it).
    int arpInterface = -1;
    bool macKnown = false;  // mac holds where echo frames go
    MacOctets mac{};
    SweepEchoBytes outcome;
    bool reported = false;
};

class ArpEchoSweep final : public AddressEchoSweep {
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
    bool SweepAddresses(const std::vector<Ipv4Address>& addresses, std::uint32_t timeoutMs,
                        const SweepBytesHandler& onResult, std::stop_token stop) override;
    void SetArpRate(std::uint32_t perSecond) override {
        m_pace.arpPerSecond = std::clamp<std::uint32_t>(perSecond, 1, kMaxArpPerSecond);
    }
    SweepLoss LastLoss() const override { return m_loss; }

private:
    // One run: the sockets and what the steps below share.
    struct Run {
        Run(ArpSweepSchedule& plan, const SweepBytesHandler& handler) : schedule(plan), onResult(handler) {}

        ArpSweepSchedule& schedule;
        const SweepBytesHandler& onResult;
        std::vector<Target> targets;
        std::vector<ArpInterface> interfaces;
        std::unordered_map<std::uint32_t, std::size_t> byAddress;  // on-link and routed targets
        int icmp = -1;
        int arp = -1;
        int ip = -1;  // -1: answers only through the kernel's raw socket
        std::uint16_t id = 0;
        std::uint16_t ipId = 0;
        IcmpErrorSenderFilter senders;
    };

    bool OpenSockets(SweepSockets& opened);
    // Fills each target's interface (and a MAC set by hand) and the
    // interfaces; the schedule's plan of each address.
    static std::vector<ArpSweepSchedule::Plan> PlanTargets(std::vector<Target>& targets,
                                                           std::vector<ArpInterface>& interfaces);
    bool RunSweep(Run& run, std::stop_token stop);
    static void SendDue(Run& run);
    static int SendArp(Run& run, const Target& target);
    static int SendEchoFrame(Run& run, const Target& target, std::uint16_t sequence);
    static int SendEchoToKernel(Run& run, const Target& target, std::uint16_t sequence);
    static void ReadArpReplies(Run& run);
    static void ReadEchoAnswers(Run& run);
    static void ReadFramedAnswers(Run& run);
    static void TakeAnswer(Run& run, const unsigned char* packet, std::size_t length, std::uint32_t source);
    static void ReadLocalErrors(Run& run);
    static void Report(Run& run, SweepTime now);

    SweepSockets m_sockets;
    int m_cancelFd;
    SweepPace m_pace;
    std::unique_ptr<EchoSweep> m_fallback;
    std::mt19937 m_random{std::random_device{}()};
    SweepLoss m_loss;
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
    opened.ip = OpenIcmpPacketSocket();
    if (!opened.ip) opened.ip = DuplicateKeptSweepIpSocket();
    return opened.icmp && opened.arp;
}

std::vector<ArpSweepSchedule::Plan> ArpEchoSweep::PlanTargets(std::vector<Target>& targets,
                                                              std::vector<ArpInterface>& interfaces) {
    const std::vector<Ipv4InterfaceAddress> own = ListIpv4InterfaceAddresses();
    const auto neighbours = ReadNeighbourEntries();
    std::vector<ArpSweepSchedule::Plan> plans(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        Target& target = targets[i];
        const std::uint32_t address = target.address;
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
        target.arpInterface = static_cast<int>(interface - interfaces.begin());
        // Every on-link address is asked by ARP, whatever the table holds: an
        // entry may outlive its host, or name the MAC of a device since
        // swapped. Only an entry set by hand stands in when ARP stays silent,
        // as the kernel would use it too.
        plans[i].arp = true;
        const auto known = neighbours.find(address);
        if (known != neighbours.end() && known->second.permanent) {
            plans[i].echoWithoutArp = true;
            target.macKnown = true;
            target.mac = known->second.mac;
            target.outcome.mac = target.mac;
        }
    }
    return plans;
}

bool ArpEchoSweep::Sweep(const std::vector<std::string>& addresses, std::uint32_t timeoutMs,
                         const SweepResultHandler& onResult, std::stop_token stop) {
    // inet_addr as in Ping: a text that is no address becomes
    // 255.255.255.255, which the socket refuses (-1).
    std::vector<Ipv4Address> values;
    values.reserve(addresses.size());
    for (const std::string& address : addresses)
        values.push_back(Ipv4Address::FromNetworkOrder(inet_addr(address.c_str())));
    return SweepAddresses(
        values, timeoutMs,
        [&onResult](std::size_t index, const SweepEchoBytes& bytes) {
            SweepEcho echo;
            echo.echo = bytes.echo;
            echo.error = bytes.error;
            echo.arpAnswered = bytes.arpAnswered;
            if (bytes.mac) echo.mac = FormatMacAddress(bytes.mac->data());
            echo.unsent = bytes.unsent;
            if (bytes.conflictMac) echo.conflictMac = FormatMacAddress(bytes.conflictMac->data());
            onResult(index, echo);
        },
        std::move(stop));
}

bool ArpEchoSweep::SweepAddresses(const std::vector<Ipv4Address>& addresses, std::uint32_t timeoutMs,
                                  const SweepBytesHandler& onResult, std::stop_token stop) {
    m_loss = {};
    if (addresses.empty()) return true;
    // The kernel-only engine learns no MAC: only its codes pass on.
    const auto fallBack = [&] {
        std::vector<std::string> texts;
        texts.reserve(addresses.size());
        for (const Ipv4Address address : addresses) texts.push_back(address.ToText());
        return m_fallback->Sweep(
            texts, timeoutMs,
            [&onResult](std::size_t index, const SweepEcho& echo) {
                SweepEchoBytes bytes;
                bytes.echo = echo.echo;
                bytes.error = echo.error;
                bytes.arpAnswered = echo.arpAnswered;
                bytes.unsent = echo.unsent;
                onResult(index, bytes);
            },
            stop);
    };
    SweepSockets opened;
    if (!OpenSockets(opened)) return fallBack();
    const int icmp = m_sockets.icmp ? m_sockets.icmp.Get() : opened.icmp.Get();
    const int arp = m_sockets.arp ? m_sockets.arp.Get() : opened.arp.Get();
    // Only ARP replies (to our MAC, or broadcast), whatever the socket is
    // bound to later.
    if (!LockArpReplyFilter(arp)) return fallBack();

    std::vector<Target> targets(addresses.size());
    for (std::size_t i = 0; i < addresses.size(); ++i) targets[i].address = addresses[i].ToNetworkOrder();
    std::vector<ArpInterface> interfaces;
    const std::vector<ArpSweepSchedule::Plan> plans = PlanTargets(targets, interfaces);
    ArpSweepSchedule schedule(plans, std::chrono::milliseconds(timeoutMs), m_pace, SweepClock::now(),
                              static_cast<std::uint16_t>(m_random()));
    Run run(schedule, onResult);
    run.targets = std::move(targets);
    run.interfaces = std::move(interfaces);
    for (std::size_t i = 0; i < run.targets.size(); ++i) run.byAddress.emplace(run.targets[i].address, i);
    run.icmp = icmp;
    run.arp = arp;
    run.ip = m_sockets.ip ? m_sockets.ip.Get() : (opened.ip ? opened.ip.Get() : -1);
    run.id = static_cast<std::uint16_t>(m_random());
    run.ipId = static_cast<std::uint16_t>(m_random());
    const bool completed = RunSweep(run, std::move(stop));
    m_loss = schedule.Loss();
    return completed;
}

bool ArpEchoSweep::RunSweep(Run& run, std::stop_token stop) {
    const int icmp = run.icmp;
    const int arp = run.arp;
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
    if (run.ip >= 0) {
        (void)::fcntl(run.ip, F_SETFL, ::fcntl(run.ip, F_GETFL) | O_NONBLOCK);
        (void)::setsockopt(run.ip, SOL_SOCKET, SO_RCVBUF, &kSocketBufferBytes, sizeof kSocketBufferBytes);
        sockaddr_ll frames = bound;
        frames.sll_protocol = htons(ETH_P_IP);
        if (!run.interfaces.empty() &&
            ::bind(run.ip, reinterpret_cast<const sockaddr*>(&frames), sizeof frames) != 0)
            throw std::system_error(errno, std::generic_category(), "bind packet socket");
        DiscardQueuedPackets(run.ip);
    }

    // Wakes the wait below when stop is requested from another thread.
    CancelEvent stopped;
    const std::stop_callback wake(stop, [&stopped] { stopped.Raise(); });

    Report(run, SweepClock::now());
    while (!run.schedule.Finished()) {
        if (stop.stop_requested() || IsReadable(m_cancelFd)) return false;
        SendDue(run);
        Report(run, SweepClock::now());
        const SweepTime now = SweepClock::now();
        const timespec timeout = TimeLeft(now, run.schedule.NextWake(now));
        pollfd entries[5] = {{icmp, POLLIN, 0},
                             {arp, POLLIN, 0},
                             {stopped.Handle(), POLLIN, 0},
                             {m_cancelFd, POLLIN, 0},
                             {run.ip, POLLIN, 0}};
        const int ready = ::ppoll(entries, run.ip >= 0 ? 5 : 4, &timeout, nullptr);
        if (ready < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category(), "ppoll");
        if (entries[2].revents != 0 || entries[3].revents != 0) return false;
        // Answers first: one that is already here counts even when its
        // wait ends while we read it.
        if (entries[0].revents & POLLERR) ReadLocalErrors(run);
        if (entries[0].revents & POLLIN) ReadEchoAnswers(run);
        if (run.ip >= 0 && (entries[4].revents & POLLIN)) ReadFramedAnswers(run);
        if (entries[1].revents & POLLIN) ReadArpReplies(run);
        Report(run, SweepClock::now());
    }
    return true;
}

void ArpEchoSweep::SendDue(Run& run) {
    for (;;) {
        const SweepTime now = SweepClock::now();
        const auto send = run.schedule.NextSend(now);
        if (!send) return;
        const Target& target = run.targets[send->index];
        int error = 0;
        if (send->step == SweepStep::Arp) {
            error = SendArp(run, target);
        } else if (target.arpInterface >= 0 && target.macKnown) {
            error = SendEchoFrame(run, target, send->sequence);
        } else {
            error = SendEchoToKernel(run, target, send->sequence);
        }
        if (error == 0) {
            run.schedule.Sent(*send, now);
        } else if (IsBufferShortage(error)) {
            // A full send buffer is our own doing: the same frame again shortly.
            run.schedule.Refused(*send, now);
            return;
        } else if (send->step == SweepStep::Echo && target.arpInterface < 0) {
            // No route (ENETUNREACH), broadcast (EACCES), ...: not sent, as
            // Ping says; EINVAL: no room for the gateway's neighbour entry.
            if (error == EINVAL) {
                run.schedule.NotSent(*send, -1, SweepUnsent::NeighbourTable);
            } else {
                run.schedule.NotSent(*send, kEchoNotSent);
            }
        } else {
            // The link went away, or the kernel never took the frame: nobody
            // was asked (or not often enough), which is no silence.
            run.schedule.NotSent(*send, -1, SweepUnsent::Unsent);
        }
    }
}

int ArpEchoSweep::SendArp(Run& run, const Target& target) {
    const ArpInterface& interface = run.interfaces[static_cast<std::size_t>(target.arpInterface)];
    const auto request = BuildArpRequest(interface.mac, interface.address, target.address);
    sockaddr_ll broadcast{};
    broadcast.sll_family = AF_PACKET;
    broadcast.sll_protocol = htons(ETH_P_ARP);
    broadcast.sll_ifindex = static_cast<int>(interface.index);
    broadcast.sll_halen = 6;
    std::memset(broadcast.sll_addr, 0xFF, 6);
    if (::sendto(run.arp, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&broadcast),
                 sizeof broadcast) < 0)
        return errno;
    return 0;
}

// Straight to the MAC of the ARP reply, from the packet socket: the kernel's
// neighbour table (its size, its own ARP timing) has no say.
int ArpEchoSweep::SendEchoFrame(Run& run, const Target& target, std::uint16_t sequence) {
    const ArpInterface& interface = run.interfaces[static_cast<std::size_t>(target.arpInterface)];
    const auto packet =
        BuildIpv4EchoRequest(interface.address, target.address, {run.id, sequence}, run.ipId++);
    sockaddr_ll to{};
    to.sll_family = AF_PACKET;
    to.sll_protocol = htons(ETH_P_IP);
    to.sll_ifindex = static_cast<int>(interface.index);
    to.sll_halen = 6;
    std::memcpy(to.sll_addr, target.mac.data(), 6);
    if (::sendto(run.arp, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                 sizeof to) < 0)
        return errno;
    return 0;
}

int ArpEchoSweep::SendEchoToKernel(Run& run, const Target& target, std::uint16_t sequence) {
    const auto request = BuildEchoRequest({run.id, sequence});
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_addr.s_addr = target.address;
    if (::sendto(run.icmp, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&destination),
                 sizeof destination) < 0)
        return errno;
    return 0;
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
        const auto found = run.byAddress.find(reply->sender);
        if (found == run.byAddress.end()) continue;
        const std::size_t index = found->second;
        Target& target = run.targets[index];
        if (target.arpInterface < 0 || target.reported) continue;
        // It must answer our request: over the link we asked on, to the
        // address we asked from, for an address we asked.
        const ArpInterface& interface = run.interfaces[static_cast<std::size_t>(target.arpInterface)];
        if (static_cast<unsigned>(from.sll_ifindex) != interface.index || reply->target != interface.address)
            continue;
        if (run.schedule.ArpAnswered(index, SweepClock::now())) {
            target.mac = reply->mac;
            target.macKnown = true;
            target.outcome.mac = reply->mac;
        } else if (run.schedule.AnsweredArp(index) && target.mac != reply->mac &&
                   !target.outcome.conflictMac) {
            // A second device answers for the same address.
            target.outcome.conflictMac = reply->mac;
        }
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
        TakeAnswer(run, buffer, static_cast<std::size_t>(received), source.sin_addr.s_addr);
    }
}

// The same answers as frames, before this PC's firewall: a stateful one has
// no record of the requests sent as frames and drops their replies. Both
// sockets may see an answer; the second finds nobody waiting.
void ArpEchoSweep::ReadFramedAnswers(Run& run) {
    unsigned char buffer[1500];
    for (;;) {
        const ssize_t received = ::recv(run.ip, buffer, sizeof buffer, MSG_DONTWAIT);
        if (received < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (received < static_cast<ssize_t>(kIpv4HeaderLength)) continue;
        std::uint32_t source = 0;
        std::memcpy(&source, buffer + 12, 4);
        TakeAnswer(run, buffer, static_cast<std::size_t>(received), source);
    }
}

void ArpEchoSweep::TakeAnswer(Run& run, const unsigned char* packet, std::size_t length,
                              std::uint32_t source) {
    const auto fields = ReadEchoAnswerFields(packet, length, source, true);
    // Every echo reply of this host reaches us: ours carry our id.
    if (!fields || fields->identity.id != run.id) return;
    const auto index = run.schedule.EchoWaitingFor(fields->identity.sequence);
    if (!index || run.targets[*index].address != fields->target) return;
    const bool reply = fields->kind == EchoAnswer::Reply;
    // Only the target, its gateway or this PC may end a request (and none of
    // them decides about an address that answered ARP).
    if (!reply && !run.senders.Allowed(source, fields->target)) return;
    run.schedule.EchoAnswered(*index, fields->identity.sequence, SweepClock::now(), reply);
}

// With IP_RECVERR the raw socket's error queue holds the requests that this
// PC's own stack failed to send (ICMP errors from others arrive as packets
// and are read above).
void ArpEchoSweep::ReadLocalErrors(Run& run) {
    ReadEchoErrorQueue(run.icmp, [&](const EchoSocketError& error) {
        if (!error.local) return;
        const auto found = run.byAddress.find(error.destination);
        if (found == run.byAddress.end()) return;
        run.schedule.LeftNot(found->second, IsBufferShortage(error.errnum) || error.errnum == EINVAL,
                             SweepClock::now());
    });
}

void ArpEchoSweep::Report(Run& run, SweepTime now) {
    for (const ArpSweepSchedule::Outcome& outcome : run.schedule.TakeOutcomes(now)) {
        Target& target = run.targets[outcome.index];
        target.reported = true;
        target.outcome.echo = outcome.echo;
        target.outcome.arpAnswered = outcome.arpAnswered;
        target.outcome.unsent = outcome.unsent;
        run.onResult(outcome.index, target.outcome);
    }
}

}  // namespace

std::unique_ptr<AddressEchoSweep> MakeArpEchoSweep(SweepSockets sockets, CancelHandle cancel,
                                                   const SweepPace& pace) {
    return std::make_unique<ArpEchoSweep>(std::move(sockets), cancel, pace);
}

std::unique_ptr<EchoSweep> MakeEchoSweep(CancelHandle cancel, const SweepPace& pace) {
    return MakeArpEchoSweep({}, cancel, pace);
}

}  // namespace qamo
