// A TCP socket on 127.0.0.1 for probe tests: listening (the port accepts) or
// only bound (the port refuses). Port 0 asks the kernel for a free port.
#pragma once

#include "net/UniqueFd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>

namespace qamo::test {

class LoopbackPort {
public:
    LoopbackPort(std::uint16_t port, bool listening)
        : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        setsockopt(m_fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(m_fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            (listening && ::listen(m_fd.Get(), 8) != 0)) {
            m_fd.Reset();
            return;
        }
        socklen_t length = sizeof address;
        getsockname(m_fd.Get(), reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }

    bool IsReady() const { return m_fd.IsValid(); }
    int Port() const { return m_port; }
    std::string PortText() const { return std::to_string(m_port); }

private:
    UniqueFd m_fd;
    int m_port = 0;
};

}  // namespace qamo::test
