/*
 * Splits the text at its first slash, checks both parts strictly and masks the address in host
 * byte order to find the block's ends.
 */
#include "cli/AddressBlock.h"

#include "net/Ipv4Address.h"

namespace qamo {

bool IsAddressBlockText(std::string_view text) { return text.find('/') != std::string_view::npos; }

std::optional<AddressBlockHosts> ParseAddressBlock(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const auto address = Ipv4Address::Parse(text.substr(0, slash));
    const std::string_view prefixText = text.substr(slash + 1);
    // One or two digits without a leading zero: "/024" or "/+24" is a typo.
    if (!address || prefixText.empty() || prefixText.size() > 2 ||
        (prefixText.size() == 2 && prefixText[0] == '0'))
        return std::nullopt;
    int prefix = 0;
    for (char c : prefixText) {
        if (c < '0' || c > '9') return std::nullopt;
        prefix = prefix * 10 + (c - '0');
    }
    if (prefix > 32) return std::nullopt;

    // 64-bit so that /0 needs no special case.
    const std::uint64_t size = std::uint64_t{1} << (32 - prefix);
    const auto network = static_cast<std::uint32_t>(address->ToHostOrder() & ~(size - 1));
    const auto broadcast = static_cast<std::uint32_t>(network + (size - 1));
    // With only two addresses or one, leaving out both ends would put first above last.
    if (prefix >= 31) return AddressBlockHosts{network, broadcast};
    return AddressBlockHosts{network + 1, broadcast - 1};
}

}  // namespace qamo
