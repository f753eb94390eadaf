// What a probe watches to learn that it should stop at once (the command
// line's Ctrl-C), Windows version: a manual-reset event that becomes
// signalled. The build publishes it as net/CancelHandle.h
// (CancelHandle_linux.h there). Borrowed by NetTools, SystemProbes and
// LookupMacAddress, owned by a CancelEvent (net/CancelEvent.h).
#pragma once

namespace qamo {

using CancelHandle = void*;  // an event HANDLE, kept free of windows.h
inline constexpr CancelHandle kNoCancel = nullptr;

}  // namespace qamo
