// What a Windows NetTools keeps while it lives, published as
// net/NetToolsState.h for net/NetTools.h: Winsock started (the process
// starts it too; the calls count).
#pragma once

#include "net/WinsockSession.h"

namespace qamo {

struct NetToolsState {
    WinsockSession winsock;
};

}  // namespace qamo
