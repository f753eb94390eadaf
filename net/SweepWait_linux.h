// The two small waits both Linux sweep engines (EchoSweep_linux.cpp,
// ArpSweep_linux.cpp) build their loops on: whether a descriptor is readable
// right now (the cancel descriptor), and how long a ppoll may sleep until the
// schedule's next wake.
#pragma once

#include "net/SweepSchedule.h"

#include <ctime>

namespace qamo {

// True when fd (may be -1: never) has something to read, without waiting.
bool IsReadable(int fd);

// The time from now to wake for ppoll, at most one second (so a wake that
// moves later is noticed), zero when wake has passed.
timespec TimeLeft(SweepTime now, SweepTime wake);

}  // namespace qamo
