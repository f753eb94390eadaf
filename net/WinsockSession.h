// Windows only: Winsock started for as long as a WinsockSession lives.
// WSAStartup counts its calls, so the process's own session (main) and the
// one every NetTools and host-name lookup holds pair up without stepping on
// each other; a failed start-up is simply not undone.
#pragma once

namespace qamo {

class WinsockSession {
public:
    WinsockSession();
    ~WinsockSession();
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;

    // True when this object's WSAStartup succeeded.
    bool IsStarted() const { return m_started; }

private:
    bool m_started = false;
};

}  // namespace qamo
