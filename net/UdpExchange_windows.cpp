#include "net/UdpExchange.h"

#include "net/WinsockHandles.h"
#include "net/WinsockSession.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstring>

namespace qamo {

namespace {

// The largest answer read; a longer one is cut and then usually not taken.
constexpr int kMaxDatagram = 4096;

// A socket connected to the question's port, its request sent, readiness
// signalled on ready (which also makes it non-blocking).
UniqueSocket SendQuestion(const std::array<std::uint8_t, 4>& address, const UdpQuestion& question,
                          const SocketEvent& ready) {
    UniqueSocket socket(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    if (!socket.IsValid() || ::WSAEventSelect(socket.Get(), ready.Get(), FD_READ) != 0) return {};
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(question.port);
    std::memcpy(&to.sin_addr, address.data(), address.size());
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) return {};
    if (::send(socket.Get(), reinterpret_cast<const char*>(question.request.data()),
               static_cast<int>(question.request.size()), 0) == SOCKET_ERROR)
        return {};
    return socket;
}

// Reads what has come; true when the question is settled (answered,
// refused: WSAECONNRESET, or the socket failed).
bool ReadAnswers(SOCKET socket, const UdpQuestion& question) {
    char datagram[kMaxDatagram];
    for (;;) {
        const int received = ::recv(socket, datagram, sizeof datagram, 0);
        if (received == SOCKET_ERROR) {
            const int error = ::WSAGetLastError();
            if (error == WSAEMSGSIZE) continue;  // cut: not the answer
            return error != WSAEWOULDBLOCK;
        }
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(datagram);
        if (question.takeAnswer(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(received))))
            return true;
    }
}

}  // namespace

void ExchangeUdpQuestions(const std::array<std::uint8_t, 4>& address, std::span<UdpQuestion> questions,
                          std::chrono::milliseconds timeout, CancelHandle cancel) {
    const WinsockSession winsock;
    const SocketEvent ready;  // shared by the sockets: any of them has something
    if (!winsock.IsStarted() || !ready.IsValid()) return;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<UniqueSocket> sockets;
    std::vector<std::size_t> open;  // indices of the questions still waiting
    for (std::size_t i = 0; i < questions.size(); ++i) {
        sockets.push_back(SendQuestion(address, questions[i], ready));
        if (sockets.back().IsValid()) open.push_back(i);
    }
    while (!open.empty()) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        // The cancel event first, so that it wins when both are set.
        const bool cancellable = cancel != kNoCancel;
        const HANDLE waitFor[2] = {cancellable ? cancel : ready.Get(), ready.Get()};
        const DWORD woken =
            ::WaitForMultipleObjects(cancellable ? 2 : 1, waitFor, FALSE, static_cast<DWORD>(left.count()));
        if (woken != WAIT_OBJECT_0 + (cancellable ? 1 : 0)) return;
        // Reset before reading: a datagram that arrives meanwhile sets it again.
        ::WSAResetEvent(ready.Get());
        std::vector<std::size_t> stillOpen;
        for (const std::size_t i : open)
            if (!ReadAnswers(sockets[i].Get(), questions[i])) stillOpen.push_back(i);
        open = std::move(stillOpen);
    }
}

}  // namespace qamo
