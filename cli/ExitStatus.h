// Exit statuses of the command line, documented in `qamo-ip --help`.
#pragma once

namespace qamo {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;           // servers not all IO, output not written, ...
inline constexpr int kExitChanged = 1;          // scan --compare found changes (as diff says it)
inline constexpr int kExitBadInput = 2;         // nothing was probed
inline constexpr int kExitNoEchoPrivilege = 3;  // nothing was probed
inline constexpr int kExitUnknown = 4;          // some requests never left: those addresses are unknown
inline constexpr int kExitInterrupted = 130;    // 128 + SIGINT

}  // namespace qamo
