// The Linux command line with the probe helper (net/HelperProbes.h): echo and
// ARP requests go to qamo-ip-probe, which main() may have started while it
// still held root. When a search is refused for want of echo privilege, the
// message also names the helper's remedy.
#pragma once

#include "net/HelperProbes.h"

#include <ostream>

namespace qamo {

int RunCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err, ProbeHelperSource helpers);

}  // namespace qamo
