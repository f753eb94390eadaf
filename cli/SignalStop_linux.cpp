#include "cli/SignalStop.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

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

struct SignalStop::PreviousHandlers {
    struct sigaction interrupt {};
    struct sigaction terminate {};
};

SignalStop::SignalStop() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;  // no pipe: signals keep their default effect
    m_readEnd.Reset(fds[0]);
    m_writeEnd.Reset(fds[1]);
    ::fcntl(m_writeEnd.Get(), F_SETFL, ::fcntl(m_writeEnd.Get(), F_GETFL) | O_NONBLOCK);
    m_watcher = std::thread([this] { Watch(); });

    g_signalPipe.store(m_writeEnd.Get());
    struct sigaction action {};
    action.sa_handler = ForwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    m_previous = std::make_unique<PreviousHandlers>();
    ::sigaction(SIGINT, &action, &m_previous->interrupt);
    ::sigaction(SIGTERM, &action, &m_previous->terminate);
}

SignalStop::~SignalStop() {
    if (m_previous) {
        ::sigaction(SIGINT, &m_previous->interrupt, nullptr);
        ::sigaction(SIGTERM, &m_previous->terminate, nullptr);
        g_signalPipe.store(-1);
    }
    if (m_watcher.joinable()) {
        const unsigned char quit = kQuitWatcher;
        while (::write(m_writeEnd.Get(), &quit, 1) < 0 && errno == EINTR) {}
        m_watcher.join();
    }
}

void SignalStop::Watch() {
    while (true) {
        unsigned char byte = 0;
        const ssize_t got = ::read(m_readEnd.Get(), &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || byte == kQuitWatcher) return;
        int expected = 0;
        if (m_signal.compare_exchange_strong(expected, byte)) {
            m_source.request_stop();
        } else {
            // Second signal: the user does not want to wait for the probe under way.
            const std::lock_guard fileWritten(m_fileLock);
            ::_exit(128 + byte);
        }
    }
}

}  // namespace qamo
