// One ICMP echo request to an address given as a number, on Linux: what the
// probe helper runs for a single ping, and what NetTools::Ping runs after it
// has read the address text. No name is looked up and no text is read here.
#pragma once

#include "net/CancelHandle.h"

#include <cstdint>

namespace qamo {

class EchoPinger {
public:
    // cancel (borrowed, may be kNoCancel): once raised, the wait for an
    // answer ends at once with -1. The echo identity starts at random, as
    // raw sockets see every echo reply of the host: two tools (or two
    // pingers) do not take each other's replies.
    explicit EchoPinger(CancelHandle cancel = kNoCancel);

    // One echo request without data to address (network order): 1 answered,
    // 0 no answer within timeoutMs, kEchoNotSent (net/Probes.h) when it
    // could not be sent (no route, no usable socket, a broadcast address),
    // -1 any other outcome (ICMP error from the target, its gateway or this
    // PC; a cancelled wait).
    int Ping(std::uint32_t address, std::uint32_t timeoutMs);

private:
    CancelHandle m_cancel;
    std::uint16_t m_echoId = 0;
    std::uint16_t m_echoSequence = 0;
};

}  // namespace qamo
