// Windows only: the watch's listener there, the neighbour table read between
// the sweeps (scan/NeighbourWatchListener.h), for the command line and the
// window alike.
#pragma once

#include "net/SweepActivity.h"
#include "scan/WatchRun.h"

#include <memory>

namespace qamo {

// sweeps (borrowed, e.g. SystemProbes::Sweeps() of the probes the watch
// sweeps with): the table is read only while none of their sweeps runs.
std::unique_ptr<WatchListener> MakeNeighbourWatchListener(SweepActivity& sweeps);

}  // namespace qamo
