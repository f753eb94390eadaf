// Turns Ctrl-C (and SIGTERM on Linux, Ctrl-Break on Windows) into a stop
// request for a command-line run. While a SignalStop lives, these no longer
// end the process; the first one calls request_stop() on the run's
// stop_source, a second one ends the process at once, for the case that a
// probe that cannot be cut short (a reverse name lookup waiting for a silent
// name server) holds the run up.
// Linux (SignalStop_linux.cpp): the signal handler only writes the signal
// number into a pipe (async-signal-safe), and a watcher thread reads it.
// Windows (SignalStop_windows.cpp): the console control handler runs on a
// thread of its own and requests the stop itself.
// A second signal waits while FileLock() is held, so that a result file being
// put in place is finished (or its temporary file removed) before the end.
// The destructor restores the previous handling (and ends the watcher).
// Only one SignalStop may exist at a time (signal handling is process-wide).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <stop_token>

namespace qamo {

class SignalStop {
public:
    SignalStop();
    ~SignalStop();
    SignalStop(const SignalStop&) = delete;
    SignalStop& operator=(const SignalStop&) = delete;

    std::stop_token Token() const { return m_source.get_token(); }

    // The signal that requested the stop, 0 if none (Windows: SIGINT for
    // Ctrl-C and Ctrl-Break).
    int Signal() const { return m_signal.load(); }

    // Held while a result file is written; the hard end of a second signal
    // waits for it.
    std::mutex& FileLock() { return m_fileLock; }

    // What a caught signal does: the first requests the stop, a second ends
    // the process once FileLock() is free. True when it was taken (the tests
    // call it directly).
    bool OnSignal(int signal);

private:
    std::stop_source m_source;
    std::atomic<int> m_signal{0};
    std::mutex m_fileLock;
    // How the signals are caught, per platform (SignalStop_linux.cpp,
    // SignalStop_windows.cpp); null when they could not be.
    struct Catcher;
    std::unique_ptr<Catcher> m_catcher;
};

}  // namespace qamo
