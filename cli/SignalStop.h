// Turns SIGINT and SIGTERM into a stop request for a command-line run
// (SignalStop_linux.cpp).
// While a SignalStop lives, the two signals no longer end the process: the
// handler only writes the signal number into a pipe (async-signal-safe), and
// a watcher thread reads it and calls request_stop() on the run's
// stop_source. A second signal ends the process at once (_exit), for the
// case that a probe that cannot be cut short (a reverse name lookup waiting
// for a silent name server) holds the run up.
// The destructor restores the previous handlers and ends the watcher.
// Only one SignalStop may exist at a time (signal handlers are process-wide).
#pragma once

#include "net/UniqueFd.h"

#include <atomic>
#include <memory>
#include <stop_token>
#include <thread>

namespace qamo {

class SignalStop {
public:
    SignalStop();
    ~SignalStop();
    SignalStop(const SignalStop&) = delete;
    SignalStop& operator=(const SignalStop&) = delete;

    std::stop_token Token() const { return m_source.get_token(); }

    // The signal that requested the stop, 0 if none.
    int Signal() const { return m_signal.load(); }

private:
    void Watch();

    std::stop_source m_source;
    std::atomic<int> m_signal{0};
    UniqueFd m_readEnd;
    UniqueFd m_writeEnd;
    struct PreviousHandlers;  // the handlers to restore; empty if none were installed
    std::unique_ptr<PreviousHandlers> m_previous;
    std::thread m_watcher;
};

}  // namespace qamo
