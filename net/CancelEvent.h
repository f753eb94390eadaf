// A one-way "stop now" flag that poll can watch: an eventfd that becomes
// readable on Raise() and stays readable. The command line raises one on
// Ctrl-C and hands its Fd() to SystemProbes, so a probe under way ends at
// once instead of running to its time-out.
#pragma once

#include "net/UniqueFd.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace qamo {

class CancelEvent {
public:
    CancelEvent() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        if (!m_fd) {
            throw std::system_error(errno, std::generic_category(), "eventfd");
        }
    }

    // Thread-safe and async-signal-safe; raising twice is harmless. The
    // counter is never read, so the descriptor stays readable.
    void Raise() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_fd.Get(), &one, sizeof one);
    }

    // For NetTools, SystemProbes and WaitForSocket; owned by this object.
    int Fd() const { return m_fd.Get(); }

private:
    UniqueFd m_fd;
};

}  // namespace qamo
