/*
 * Sends all requests first, then waits for all answers in one poll loop on the calling thread, so
 * several silent ports cost one timeout and not one each. The vector of open indices drives the
 * loop: a question leaves it once ReadAnswers calls it settled, and an empty vector ends the
 * exchange. The sockets close when the function returns, whichever way it ends.
 */
#include "net/UdpExchange.h"

#include "net/UniqueFd.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace qamo {

namespace {

// The largest answer read; a longer one is cut and then usually not taken.
constexpr std::size_t kMaxDatagram = 4096;

// Gives an empty UniqueFd when any step fails. Connecting a UDP socket sends nothing; it fixes the
// peer, which lets a refusal come back as an error of recv.
UniqueFd SendQuestion(const std::array<std::uint8_t, 4>& address, const UdpQuestion& question) {
    UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) return {};
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(question.port);
    std::memcpy(&to.sin_addr, address.data(), address.size());
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) return {};
    if (::send(fd.Get(), question.request.data(), question.request.size(), MSG_NOSIGNAL) < 0) return {};
    return fd;
}

// Reads what has come; true when the question is settled (answered,
// refused or the socket failed).
bool ReadAnswers(int fd, const UdpQuestion& question) {
    std::uint8_t datagram[kMaxDatagram];
    for (;;) {
        const ssize_t received = ::recv(fd, datagram, sizeof datagram, 0);
        if (received < 0) {
            if (errno == EINTR) continue;
            return errno != EAGAIN && errno != EWOULDBLOCK;  // ECONNREFUSED: nobody listens
        }
        // A datagram that is not taken does not end the wait: the loop reads on until the queue is
        // empty and recv reports EAGAIN.
        if (question.takeAnswer(std::span<const std::uint8_t>(datagram, static_cast<std::size_t>(received))))
            return true;
    }
}

}  // namespace

void ExchangeUdpQuestions(const std::array<std::uint8_t, 4>& address, std::span<UdpQuestion> questions,
                          std::chrono::milliseconds timeout, CancelHandle cancel) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<UniqueFd> sockets;
    std::vector<std::size_t> open;  // indices of the questions still waiting
    for (std::size_t i = 0; i < questions.size(); ++i) {
        // A failed socket is stored too, so that sockets[i] stays matched to questions[i]; only
        // its index is kept out of open.
        sockets.push_back(SendQuestion(address, questions[i]));
        if (sockets.back()) open.push_back(i);
    }
    while (!open.empty()) {
        // Rounded up: 0.4 ms left waits 1 ms, where cutting it to 0 would give up before the
        // deadline.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        std::vector<pollfd> entries;
        for (const std::size_t i : open) entries.push_back({sockets[i].Get(), POLLIN, 0});
        // Goes last, so that entries[k] still pairs with open[k] below.
        if (cancel != kNoCancel) entries.push_back({cancel, POLLIN, 0});
        const int ready = ::poll(entries.data(), entries.size(), static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) return;
        // Timed out or interrupted by a signal: the loop's top works out the time left anew and
        // decides.
        if (ready <= 0) continue;
        if (cancel != kNoCancel && entries.back().revents != 0) return;
        std::vector<std::size_t> stillOpen;
        for (std::size_t k = 0; k < open.size(); ++k) {
            const std::size_t i = open[k];
            if (entries[k].revents == 0 || !ReadAnswers(sockets[i].Get(), questions[i]))
                stillOpen.push_back(i);
        }
        open = std::move(stillOpen);
    }
}

}  // namespace qamo
