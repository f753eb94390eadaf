// The port text rule of TestTcpPort: the text is read as a decimal number the
// way atoi reads it, and only 1..65500 is a port the probe will try.
#pragma once

#include <string>

namespace qamo {

inline constexpr int kLowestProbePort = 1;
inline constexpr int kHighestProbePort = 65500;

// Leading blanks skipped, an optional sign, digits up to the first non-digit;
// no digits gives 0. Values beyond the int range saturate instead of
// overflowing (they are out of the port range either way).
int ReadLeadingDecimal(const std::string& text);

// The port number for text, or 0 when the text is not a port the probe accepts.
int ProbePortFromText(const std::string& text);

}  // namespace qamo
