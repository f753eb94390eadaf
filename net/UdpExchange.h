// One question and answer over UDP to each of a few ports of one host, all
// at once: each request goes out from a socket of its own, connected to the
// host's port, so only that port's datagrams come back to it and an ICMP
// "port unreachable" ends its wait at once. No privilege needed. Used by
// net/LocalNameQuery for the name services of a LAN host; one file per
// platform (UdpExchange_linux.cpp, UdpExchange_windows.cpp).
#pragma once

#include "net/CancelHandle.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace qamo {

struct UdpQuestion {
    std::uint16_t port = 0;
    std::vector<std::uint8_t> request;
    // Called with each datagram from the port; true takes it as the answer
    // and ends this question's wait.
    std::function<bool(std::span<const std::uint8_t>)> takeAnswer;
};

// Sends every question's request to address and returns once each question
// has its answer, its port refused, it could not be sent, timeout passed or
// cancel was raised.
void ExchangeUdpQuestions(const std::array<std::uint8_t, 4>& address, std::span<UdpQuestion> questions,
                          std::chrono::milliseconds timeout, CancelHandle cancel);

}  // namespace qamo
