// A one-way "stop now" flag that poll can watch: a descriptor that becomes
// readable on Raise() and stays readable (an eventfd on Linux,
// CancelEvent_linux.cpp). The command line raises one on Ctrl-C and hands its
// Fd() to SystemProbes, so a probe under way ends at once instead of running
// to its time-out.
#pragma once

#include "net/UniqueFd.h"

namespace qamo {

class CancelEvent {
public:
    // Throws std::system_error when no descriptor can be had.
    CancelEvent();

    // Thread-safe and async-signal-safe; raising twice is harmless. The
    // counter is never read, so the descriptor stays readable.
    void Raise() const;

    // For NetTools, SystemProbes and WaitForSocket; owned by this object.
    int Fd() const { return m_fd.Get(); }

private:
    UniqueFd m_fd;
};

}  // namespace qamo
