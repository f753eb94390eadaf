#include "cli/SignalStop.h"

#include "net/UniqueFd.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace qamo {

namespace {

// The one piece of process-wide state: a signal handler can reach nothing
// else. A lock-free atomic int may be read in a handler.
std::atomic<int> g_signalPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void ForwardSignal(int signo) {
    const int savedErrno = errno;
    const int fd = g_signalPipe.load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signo);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

constexpr unsigned char kQuitWatcher = 0;

}  // namespace

// The signal pipe, the watcher thread that reads it and the handlers to
// restore.
struct SignalStop::Catcher {
    UniqueFd readEnd;
    UniqueFd writeEnd;
    struct sigaction interrupt {};
    struct sigaction terminate {};
    std::thread watcher;
};

SignalStop::SignalStop() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;  // no pipe: signals keep their default effect
    m_catcher = std::make_unique<Catcher>();
    m_catcher->readEnd.Reset(fds[0]);
    m_catcher->writeEnd.Reset(fds[1]);
    const int writeEnd = m_catcher->writeEnd.Get();
    ::fcntl(writeEnd, F_SETFL, ::fcntl(writeEnd, F_GETFL) | O_NONBLOCK);
    m_catcher->watcher = std::thread([this, readEnd = m_catcher->readEnd.Get()] {
        while (true) {
            unsigned char byte = 0;
            const ssize_t got = ::read(readEnd, &byte, 1);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0 || byte == kQuitWatcher) return;
            OnSignal(byte);
        }
    });

    g_signalPipe.store(writeEnd);
    struct sigaction action {};
    action.sa_handler = ForwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &m_catcher->interrupt);
    ::sigaction(SIGTERM, &action, &m_catcher->terminate);
}

SignalStop::~SignalStop() {
    if (!m_catcher) return;
    ::sigaction(SIGINT, &m_catcher->interrupt, nullptr);
    ::sigaction(SIGTERM, &m_catcher->terminate, nullptr);
    g_signalPipe.store(-1);
    const unsigned char quit = kQuitWatcher;
    while (::write(m_catcher->writeEnd.Get(), &quit, 1) < 0 && errno == EINTR) {}
    m_catcher->watcher.join();
}

bool SignalStop::OnSignal(int signal) {
    int expected = 0;
    if (m_signal.compare_exchange_strong(expected, signal)) {
        m_source.request_stop();
        return true;
    }
    // Second signal: the user does not want to wait for the probe under way.
    const std::lock_guard fileWritten(m_fileLock);
    ::_exit(128 + signal);
}

}  // namespace qamo
