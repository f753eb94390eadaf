#include "net/PortText.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace qamo {

int ReadLeadingDecimal(const std::string& text) {
    // strtol reads exactly this rule and gives 0 without digits; it saturates
    // at the long range, the clamp then at the int range.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(
        std::clamp<long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int ProbePortFromText(const std::string& text) {
    const int port = ReadLeadingDecimal(text);
    return port >= kLowestProbePort && port <= kHighestProbePort ? port : 0;
}

}  // namespace qamo
