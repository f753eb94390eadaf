#include "cli/SignalStop.h"

#include <windows.h>

#include <csignal>

namespace qamo {

namespace {

// The one piece of process-wide state: the console calls its control
// handler with nothing but the event.
std::atomic<SignalStop*> g_current{nullptr};

BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;  // closing the console, logging off: the system's way
    }
    SignalStop* const current = g_current.load();
    return current != nullptr && current->OnSignal(SIGINT) ? TRUE : FALSE;
}

}  // namespace

// Present while the console control handler is installed.
struct SignalStop::Catcher {};

SignalStop::SignalStop() {
    g_current.store(this);
    if (::SetConsoleCtrlHandler(OnConsoleControl, TRUE) != FALSE)
        m_catcher = std::make_unique<Catcher>();
    else
        g_current.store(nullptr);  // Ctrl-C keeps its default effect
}

SignalStop::~SignalStop() {
    if (m_catcher) {
        g_current.store(nullptr);
        ::SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    }
}

bool SignalStop::OnSignal(int signal) {
    int expected = 0;
    if (m_signal.compare_exchange_strong(expected, signal)) {
        m_source.request_stop();
        return true;
    }
    // Second Ctrl-C: the user does not want to wait for the probe under way.
    const std::lock_guard fileWritten(m_fileLock);
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(128 + signal));
    return true;
}

}  // namespace qamo
