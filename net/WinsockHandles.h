// Windows only: owners of the Winsock handles a probe opens, each closed
// exactly once. Used by the TCP test (NetTools_windows.cpp) and the name
// questions sent to hosts (UdpExchange_windows.cpp).
#pragma once

#include <winsock2.h>

namespace qamo {

class UniqueSocket {
public:
    UniqueSocket() = default;
    explicit UniqueSocket(SOCKET socket) : m_socket(socket) {}
    ~UniqueSocket() {
        if (IsValid()) ::closesocket(m_socket);
    }
    UniqueSocket(UniqueSocket&& other) noexcept : m_socket(other.m_socket) {
        other.m_socket = INVALID_SOCKET;
    }
    UniqueSocket& operator=(UniqueSocket&&) = delete;
    UniqueSocket(const UniqueSocket&) = delete;
    UniqueSocket& operator=(const UniqueSocket&) = delete;
    bool IsValid() const { return m_socket != INVALID_SOCKET; }
    SOCKET Get() const { return m_socket; }

private:
    SOCKET m_socket = INVALID_SOCKET;
};

// A Winsock event object (WSAEventSelect's signal).
class SocketEvent {
public:
    SocketEvent() : m_event(::WSACreateEvent()) {}
    ~SocketEvent() {
        if (IsValid()) ::WSACloseEvent(m_event);
    }
    SocketEvent(const SocketEvent&) = delete;
    SocketEvent& operator=(const SocketEvent&) = delete;
    bool IsValid() const { return m_event != WSA_INVALID_EVENT; }
    WSAEVENT Get() const { return m_event; }

private:
    WSAEVENT m_event;
};

}  // namespace qamo
