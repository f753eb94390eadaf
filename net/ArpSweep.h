// The Linux sweep engine (net/EchoSweep.h) that the kernel's neighbour table
// cannot falsify. That table is one for the whole machine: an echo request
// that the kernel sends to an address on the local link needs an entry
// first, and when others fill the table the kernel drops the request, so the
// address looks free; an entry may also still name the MAC of a device since
// swapped. So this engine asks every on-link address by ARP, from a packet
// socket bound to the interface of the route, paced (SweepPace::arpPerSecond),
// and sends the echo requests to the hosts that answered as Ethernet frames
// from the same socket, to the MAC their reply named: the kernel's table
// takes no part. Only addresses beyond a gateway and this PC's own go through
// the kernel. Each step gives an address several tries, as many as the loss
// the sweep measures calls for (net/ArpSweepSchedule.h); a request that did
// not leave is sent again, a bounded number of times, and then reported
// (SweepUnsent), never counted as silence. ICMP errors count only from the
// target, its gateway or this PC (net/IcmpErrorSender.h), and never outweigh
// an ARP answer. A second MAC answering for one address is reported
// (SweepEcho::conflictMac).
//
// The engine reads no environment and no file: it takes its two sockets from
// its owner (a process that drops its privilege after opening them) or opens
// them for each sweep where this process may. Without a packet socket or a
// raw ICMP socket it falls back to the kernel-only engine (one echo request
// to every address, neighbour entries budgeted; the unprivileged datagram
// socket).
#pragma once

#include "net/EchoSweep.h"
#include "net/Ipv4Address.h"
#include "net/UniqueFd.h"

#include <array>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace qamo {

struct SweepSockets {
    UniqueFd icmp;  // raw ICMP socket (SOCK_RAW, IPPROTO_ICMP)
    // packet socket (AF_PACKET, SOCK_DGRAM, ETH_P_ARP), unbound; the engine
    // locks its filter, and sends its echo frames (ETH_P_IP) on it too
    UniqueFd arp;
    // packet socket (AF_PACKET, SOCK_DGRAM, ETH_P_IP) with the locked ICMP
    // filter (net/ArpPacket.h): the answers to the echo frames, read before
    // this PC's firewall; optional
    UniqueFd ip;
};

using MacOctets = std::array<unsigned char, 6>;

// One address's outcome (as SweepEcho) with its MACs as bytes: what the probe
// helper passes on, with no text in between.
struct SweepEchoBytes {
    int echo = 0;
    std::exception_ptr error;
    bool arpAnswered = false;
    std::optional<MacOctets> mac;  // from the ARP reply (or an entry set by hand)
    SweepUnsent unsent = SweepUnsent::No;
    std::optional<MacOctets> conflictMac;
};
using SweepBytesHandler = std::function<void(std::size_t index, const SweepEchoBytes& outcome)>;

// The ARP engine, which also sweeps addresses given as values and reports
// MACs as bytes (the probe helper's path); Sweep over texts is the same run
// with the texts read as Ping reads them and the MACs written as texts.
class AddressEchoSweep : public EchoSweep {
public:
    virtual bool SweepAddresses(const std::vector<Ipv4Address>& addresses, std::uint32_t timeoutMs,
                                const SweepBytesHandler& onResult, std::stop_token stop) = 0;
};

// An engine over sockets.icmp and sockets.arp, kept for its whole life.
// When either is missing, each sweep opens what this process may.
std::unique_ptr<AddressEchoSweep> MakeArpEchoSweep(SweepSockets sockets, CancelHandle cancel = kNoCancel,
                                                   const SweepPace& pace = {});

// The engine without ARP: echo requests to every address through one ICMP
// socket (datagram where allowed, else raw), with the neighbour budget of
// net/SweepSchedule.h.
std::unique_ptr<EchoSweep> MakeKernelEchoSweep(CancelHandle cancel, const SweepPace& pace);

}  // namespace qamo
