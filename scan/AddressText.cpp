/*
 * Splits texts, and reads, checks and formats octets as plain ints. Formatting does not check the
 * range, so a caller that needs real addresses has to ask OctetsInRange itself.
 */
#include "scan/AddressText.h"

#include "net/PortText.h"

#include <cstdio>

namespace qamo {

std::size_t SplitString(std::string_view text, std::string_view separator,
                        std::vector<std::string>& segments) {
    segments.clear();
    // An empty separator would be found at start again and again without moving on, so the text is
    // returned whole instead.
    if (separator.empty()) {
        if (!text.empty()) segments.emplace_back(text);
        return segments.size();
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t found = start < text.size() ? text.find(separator, start) : std::string_view::npos;
        const std::size_t end = found == std::string_view::npos ? text.size() : found;
        std::string_view segment = text.substr(start, end - start);
        // With a comma as separator, "a,,b," gives "a", "" and "b": the gap is followed by a
        // separator, the empty end is not.
        if (!segment.empty() || found != std::string_view::npos) segments.emplace_back(segment);
        if (found == std::string_view::npos) break;
        start = found + separator.size();
    }
    return segments.size();
}

int LeadingNumber(std::string_view text) { return ReadLeadingDecimal(std::string(text)); }

bool OctetsInRange(const Octets& octets) {
    for (int octet : octets)
        if (octet < 0 || octet > 255) return false;
    return true;
}

std::string FormatIPv4(int o1, int o2, int o3, int o4) {
    // Four ints of at most 11 characters, three dots and the final null need 48 bytes.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%i.%i.%i.%i", o1, o2, o3, o4);
    return buffer;
}

bool DeriveScanRange(std::string_view address, std::string& first, std::string& last) {
    first = "000.000.000.000";
    last = "000.000.000.000";
    const auto octets = Ipv4Address::ParseLax(address);
    if (!octets) return false;
    first = FormatIPv4((*octets)[0], (*octets)[1], (*octets)[2], 1);
    last = FormatIPv4((*octets)[0], (*octets)[1], (*octets)[2], 254);
    return true;
}

}  // namespace qamo
