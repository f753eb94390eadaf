// The probe helper's listening: reads the frames its kept listening socket
// (net/RawSockets.h: a packet socket whose locked filter passes only ARP and
// DHCP) receives on one interface, and hands every announcement the parsers
// of net/AnnouncementFrame.h accept to the caller, never a frame. No
// promiscuous mode: only what reaches this host anyway (broadcasts, frames to
// it). Bounded: at most kMaxHeardPerSecond announcements a second are handed
// on, the rest of that second is dropped.
#pragma once

#include "net/AnnouncementFrame.h"

#include <functional>

namespace qamo {

inline constexpr int kMaxHeardPerSecond = 200;

enum class ListenEnd { Cancelled, NoSocket, NoInterface, Failed };

// Binds fd (the kept listening socket) to interfaceIndex and reads until
// cancelFd becomes readable (Cancelled), or fails. onHeard returns false to
// end the listening (Failed: the peer is gone).
ListenEnd ListenForAnnouncements(int fd, unsigned interfaceIndex, int cancelFd,
                                 const std::function<bool(const Announcement&)>& onHeard);

}  // namespace qamo
