// What a Linux NetTools keeps from one probe to the next, published as
// net/NetToolsState.h for net/NetTools.h: the identity of its echo requests,
// as raw sockets see every echo reply of the host (NetTools_linux.cpp).
#pragma once

#include <cstdint>

namespace qamo {

struct NetToolsState {
    std::uint16_t echoId = 0;
    std::uint16_t echoSequence = 0;
};

}  // namespace qamo
