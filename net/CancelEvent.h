// A one-way "stop now" flag that the probes' waits watch: an eventfd that
// becomes readable on Raise() (Linux), a manual-reset event that becomes
// signalled (Windows); either stays so. The command line raises one on
// Ctrl-C and hands its Handle() to SystemProbes, so a probe under way ends at
// once instead of running to its time-out.
#pragma once

#include "net/CancelHandle.h"

namespace qamo {

class CancelEvent {
public:
    // Throws std::system_error when the system gives no event.
    CancelEvent();
    ~CancelEvent();
    CancelEvent(const CancelEvent&) = delete;
    CancelEvent& operator=(const CancelEvent&) = delete;

    // Thread-safe (and async-signal-safe on Linux); raising twice is harmless.
    void Raise() const;

    // For NetTools and SystemProbes; owned by this object.
    CancelHandle Handle() const { return m_handle; }
#ifndef _WIN32
    // The descriptor for WaitForSocket.
    int Fd() const { return m_handle; }
#endif

private:
    CancelHandle m_handle = kNoCancel;
};

}  // namespace qamo
