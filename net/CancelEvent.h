// A one-way "stop now" flag that the probes' waits watch: an eventfd that
// becomes readable on Raise() (Linux, CancelEvent_linux.cpp), a manual-reset
// event that becomes signalled (Windows, CancelEvent_windows.cpp); either
// stays so. The command line raises one on Ctrl-C and hands its Handle() to
// SystemProbes, so a probe under way ends at once instead of running to its
// time-out.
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

    // Thread-safe (and async-signal-safe on Linux); raising twice is
    // harmless. The flag stays raised until Reset().
    void Raise() const;
    // Lowers the flag again; only when nobody waits on it any more.
    void Reset() const;

    // For NetTools, SystemProbes, LookupMacAddress and WaitForSocket; owned
    // by this object.
    CancelHandle Handle() const { return m_handle; }

private:
    CancelHandle m_handle = kNoCancel;
};

}  // namespace qamo
