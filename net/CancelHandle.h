// What a probe watches to learn that it should stop at once (the command
// line's Ctrl-C): a descriptor that becomes readable on Linux, a manual-reset
// event that becomes signalled on Windows. Borrowed by NetTools,
// SystemProbes and LookupMacAddress, owned by a CancelEvent (net/CancelEvent.h).
#pragma once

namespace qamo {

#ifdef _WIN32
using CancelHandle = void*;  // an event HANDLE
inline constexpr CancelHandle kNoCancel = nullptr;
#else
using CancelHandle = int;  // a descriptor
inline constexpr CancelHandle kNoCancel = -1;
#endif

}  // namespace qamo
