/*
 * Asks a host itself for its name, by NetBIOS node status and by mDNS reverse query in one
 * exchange with a shared timeout. Each answer handler stores its parsed name in a local, and the
 * mDNS name is preferred when both arrive.
 */
#include "net/LocalNameQuery.h"

#include "net/Ipv4Address.h"
#include "net/MdnsReverseQuery.h"
#include "net/NetbiosNodeStatus.h"
#include "net/UdpExchange.h"

#include <array>
#include <optional>
#include <random>

namespace qamo {

HostName AskHostForName(const std::string& address, CancelHandle cancel, std::chrono::milliseconds timeout) {
    const auto parsed = Ipv4Address::Parse(address);
    if (!parsed) return {};
    // Points into parsed, which must stay alive while the handlers use it.
    const auto bytes = &parsed->ToBytes();
    // Fresh transaction ids, so that a late answer to an earlier run is not
    // taken for this one's.
    std::random_device random;
    const auto netbiosId = static_cast<std::uint16_t>(random());
    const auto mdnsId = static_cast<std::uint16_t>(random());

    std::optional<std::string> netbiosName;
    std::optional<std::string> mdnsName;
    std::array<UdpQuestion, 2> questions = {{
        {kNetbiosNamePort, BuildNodeStatusRequest(netbiosId),
         [&](std::span<const std::uint8_t> answer) {
             // An answer that does not parse leaves the name empty and makes the handler return
             // false.
             netbiosName = ParseNodeStatusResponse(answer, netbiosId);
             return netbiosName.has_value();
         }},
        {kMdnsPort, BuildMdnsReverseQuery(mdnsId, *bytes),
         [&](std::span<const std::uint8_t> answer) {
             mdnsName = ParseMdnsReverseResponse(answer, mdnsId, *bytes);
             return mdnsName.has_value();
         }},
    }};
    // The names alone tell the outcome, so one that arrived before a time-out or cancel still
    // counts.
    ExchangeUdpQuestions(*bytes, questions, timeout, cancel);
    if (mdnsName) return {*mdnsName, NameSource::Mdns};
    if (netbiosName) return {*netbiosName, NameSource::NetBios};
    return {};
}

}  // namespace qamo
