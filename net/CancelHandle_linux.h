// What a probe watches to learn that it should stop at once (the command
// line's Ctrl-C), Linux version: a descriptor that becomes readable. The
// build publishes it as net/CancelHandle.h (CancelHandle_windows.h there).
// Borrowed by NetTools, SystemProbes and LookupMacAddress, owned by a
// CancelEvent (net/CancelEvent.h).
#pragma once

namespace qamo {

using CancelHandle = int;  // a descriptor
inline constexpr CancelHandle kNoCancel = -1;

}  // namespace qamo
