// Classic BPF programs for the helper's packet sockets: the instruction
// builders the filter programs are written with (ArpPacket.cpp,
// AnnouncementFrame.cpp), and attaching a program locked for the socket's
// whole life.
#pragma once

#include <linux/filter.h>

#include <cstdint>
#include <vector>

namespace qamo::bpf {

inline constexpr std::uint16_t kLoadAbsolute8 = BPF_LD | BPF_B | BPF_ABS;
inline constexpr std::uint16_t kLoadAbsolute16 = BPF_LD | BPF_H | BPF_ABS;
inline constexpr std::uint16_t kLoadAbsolute32 = BPF_LD | BPF_W | BPF_ABS;
inline constexpr std::uint16_t kLoadIndirect16 = BPF_LD | BPF_H | BPF_IND;
inline constexpr std::uint16_t kLoadHeaderLength = BPF_LDX | BPF_B | BPF_MSH;
inline constexpr std::uint16_t kEquals = BPF_JMP | BPF_JEQ | BPF_K;
inline constexpr std::uint16_t kAnyBits = BPF_JMP | BPF_JSET | BPF_K;

inline sock_filter Statement(std::uint16_t code, std::uint32_t value) { return {code, 0, 0, value}; }
// ifTrue and ifFalse count instructions from the next one.
inline sock_filter Jump(std::uint16_t code, std::uint32_t value, std::uint8_t ifTrue, std::uint8_t ifFalse) {
    return {code, ifTrue, ifFalse, value};
}

}  // namespace qamo::bpf

namespace qamo {

// Attaches program to fd and locks it (SO_LOCK_FILTER), so that neither this
// process nor code loaded into it can widen the socket again. True when the
// filter is in place: attached now, or already locked on the socket (then
// SO_ATTACH_FILTER fails with EPERM; the one locking it was this function,
// the only place that locks a packet socket).
bool LockFilter(int fd, std::vector<sock_filter> program);

}  // namespace qamo
