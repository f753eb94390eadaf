#include "net/PortText.h"

#include <cctype>
#include <limits>

namespace qamo {

int ReadLeadingDecimal(const std::string& text) {
    std::size_t pos = 0;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    long long value = 0;
    const long long limit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        value = value * 10 + (text[pos] - '0');
        if (value > limit) {
            value = limit;
        }
        ++pos;
    }
    if (negative) {
        return static_cast<int>(-value);
    }
    return value > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                    : static_cast<int>(value);
}

int ProbePortFromText(const std::string& text) {
    const int port = ReadLeadingDecimal(text);
    return port >= kLowestProbePort && port <= kHighestProbePort ? port : 0;
}

}  // namespace qamo
