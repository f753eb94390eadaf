// TCP sockets on 127.0.0.1 for probe tests: listening (the port accepts),
// only bound (the port refuses), or listening with a full accept queue (the
// port never answers: the kernel drops further SYNs, so a connect hangs).
// Port 0 asks the kernel for a free port.
#pragma once

#include "net/UniqueFd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <string>
#include <vector>

namespace qamo::test {

class LoopbackPort {
public:
    LoopbackPort(std::uint16_t port, bool listening, int backlog = 8)
        : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        setsockopt(m_fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(m_fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            (listening && ::listen(m_fd.Get(), backlog) != 0)) {
            m_fd.Reset();
            return;
        }
        socklen_t length = sizeof address;
        getsockname(m_fd.Get(), reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }

    bool IsReady() const { return m_fd.IsValid(); }
    sockaddr_in Address() const {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(m_port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }
    int Port() const { return m_port; }
    std::string PortText() const { return std::to_string(m_port); }

private:
    UniqueFd m_fd;
    int m_port = 0;
};

// A listener that never accepts, with backlog 0, and clients that fill its
// accept queue: the kernel then drops every further SYN to the port, so a
// connect to it stays in progress (for minutes without a time-out).
class FullLoopbackListener {
public:
    FullLoopbackListener() : m_listener(0, true, 0) {
        if (!m_listener.IsReady()) return;
        const sockaddr_in address = m_listener.Address();
        // Clients until one is left hanging: that one shows the queue is full.
        for (int attempt = 0; attempt < 16 && !m_full; ++attempt) {
            UniqueFd client(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
            const int result =
                ::connect(client.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
            if (result != 0 && errno == EINPROGRESS) {
                pollfd entry{client.Get(), POLLOUT, 0};
                m_full = ::poll(&entry, 1, 200) == 0;
            }
            m_clients.push_back(std::move(client));
        }
    }

    // False when the queue could not be filled: the test cannot run.
    bool IsReady() const { return m_listener.IsReady() && m_full; }
    std::string PortText() const { return m_listener.PortText(); }

private:
    LoopbackPort m_listener;
    std::vector<UniqueFd> m_clients;
    bool m_full = false;
};

}  // namespace qamo::test
