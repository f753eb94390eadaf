#include "net/WinsockSession.h"

#include <winsock2.h>

namespace qamo {

WinsockSession::WinsockSession() {
    // 2.2 rather than 1.1: getnameinfo and WSAEventSelect belong to it.
    WSADATA data{};
    m_started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

WinsockSession::~WinsockSession() {
    if (m_started) {
        ::WSACleanup();
    }
}

}  // namespace qamo
