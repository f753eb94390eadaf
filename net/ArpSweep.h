// The Linux sweep engine (net/EchoSweep.h) that the kernel's neighbour table
// cannot falsify. That table is one for the whole machine: an echo request to
// an address on the local link needs an entry before it can leave, and when
// others fill the table the kernel drops the request, so the address looks
// free. So this engine asks on-link addresses by ARP first, from a packet
// socket bound to the interface of the route, paced (SweepPace::arpPerSecond):
// a silent address never takes a kernel entry. Echo requests then go only to
// the addresses that answered ARP (the MAC comes with the answer), to
// addresses beyond a gateway, to this PC's own addresses, and to those the
// neighbour table already holds. A request the kernel did not send is sent
// again, a bounded number of times, and then reported (SweepUnsent), never
// counted as silence. ICMP errors count only from the target, its gateway or
// this PC (net/IcmpErrorSender.h).
//
// The engine reads no environment and no file: it takes its two sockets from
// its owner (a process that drops its privilege after opening them) or opens
// them for each sweep where this process may. Without a packet socket or a
// raw ICMP socket it falls back to the kernel-only engine (echo requests to
// every address, neighbour entries budgeted; the unprivileged datagram
// socket).
#pragma once

#include "net/EchoSweep.h"
#include "net/UniqueFd.h"

#include <memory>

namespace qamo {

struct SweepSockets {
    UniqueFd icmp;  // raw ICMP socket (SOCK_RAW, IPPROTO_ICMP)
    UniqueFd arp;   // packet socket (AF_PACKET, SOCK_DGRAM, ETH_P_ARP), unbound; the engine locks its filter
};

// An engine over sockets.icmp and sockets.arp, kept for its whole life.
// When either is missing, each sweep opens what this process may.
std::unique_ptr<EchoSweep> MakeArpEchoSweep(SweepSockets sockets, CancelHandle cancel = kNoCancel,
                                            const SweepPace& pace = {});

// The engine without ARP: echo requests to every address through one ICMP
// socket (datagram where allowed, else raw), with the neighbour budget of
// net/SweepSchedule.h.
std::unique_ptr<EchoSweep> MakeKernelEchoSweep(CancelHandle cancel, const SweepPace& pace);

}  // namespace qamo
