// What a Linux NetTools keeps from one probe to the next, published as
// net/NetToolsState.h for net/NetTools.h: its echo pinger, whose identity
// tells its echo replies from others' (raw sockets see every echo reply of
// the host).
#pragma once

#include "net/EchoPinger.h"

namespace qamo {

struct NetToolsState {
    EchoPinger pinger;
};

}  // namespace qamo
