// Name responders for the test lab: a host that answers a NetBIOS node
// status request on UDP 137 and/or a multicast-DNS PTR query for its own
// reverse name sent to its UDP port 5353, as Windows PCs, printers and hosts
// with an mDNS responder do. The lab script starts one in each host
// namespace that must give its name this way.
//
//   qamo-lab-names [--ready-file PATH] ADDRESS [--netbios NAME] [--mdns NAME]
//
// The answers are written here byte by byte, independently of the tool's own
// packet code, so that a mistake there cannot hide behind the same one here.
// PATH is created once every socket is bound.

#include "net/UniqueFd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& bytes, unsigned value) {
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

qamo::UniqueFd BindUdp(in_addr address, std::uint16_t port) {
    qamo::UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr = address;
    if (!fd || ::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        std::fprintf(stderr, "qamo-lab-names: cannot bind port %u: %s\n", port, std::strerror(errno));
        return {};
    }
    return fd;
}

// The node status response (RFC 1002 4.2.18): a workgroup (group name), the
// host's server name <20> and workstation name <00>, then the unit id and
// zeroed statistics.
Bytes NodeStatusResponse(const std::uint8_t* request, std::size_t size, const std::string& name) {
    // Header, the 34 bytes of the encoded name "*", type NBSTAT, class IN.
    if (size < 50 || request[46] != 0x00 || request[47] != 0x21) return {};
    Bytes answer(request, request + 2);  // the transaction id
    Put16(answer, 0x8400);               // response, authoritative
    Put16(answer, 0);
    Put16(answer, 1);
    Put16(answer, 0);
    Put16(answer, 0);
    answer.insert(answer.end(), request + 12, request + 46);
    Put16(answer, 0x21);
    Put16(answer, 1);
    answer.insert(answer.end(), 4, 0);  // TTL
    const struct {
        std::string name;
        std::uint8_t suffix;
        unsigned flags;
    } names[] = {{"ARBEITSGRUPPE", 0x00, 0x8400}, {name, 0x20, 0x0400}, {name, 0x00, 0x0400}};
    Put16(answer, 1 + 3 * 18 + 46);
    answer.push_back(3);
    for (const auto& entry : names) {
        std::string padded = entry.name.substr(0, 15);
        padded.resize(15, ' ');
        answer.insert(answer.end(), padded.begin(), padded.end());
        answer.push_back(entry.suffix);
        Put16(answer, entry.flags);
    }
    const std::uint8_t unitId[6] = {0x02, 0x10, 0x00, 0x00, 0x00, 0x99};
    answer.insert(answer.end(), unitId, unitId + 6);
    answer.insert(answer.end(), 40, 0);
    return answer;
}

// The answer to a PTR query for reverse (lower case, dotted): the question
// repeated, then the PTR record pointing at it, its target name as
// uncompressed labels. A query from a port other than 5353 gets its id back
// (RFC 6762 6.7).
Bytes PtrResponse(const std::uint8_t* request, std::size_t size, const std::string& reverse,
                  const std::string& name) {
    if (size < 12 || request[4] != 0 || request[5] != 1) return {};
    std::string asked;
    std::size_t at = 12;
    while (at < size && request[at] != 0) {
        const std::size_t length = request[at];
        if (length > 63 || at + 1 + length > size) return {};
        if (!asked.empty()) asked += '.';
        for (std::size_t i = 0; i < length; ++i)
            asked += static_cast<char>(std::tolower(request[at + 1 + i]));
        at += 1 + length;
    }
    if (at + 5 > size) return {};
    const std::size_t questionEnd = at + 5;
    const unsigned type = static_cast<unsigned>(request[at + 1] << 8 | request[at + 2]);
    if (type != 12 || asked != reverse) return {};

    Bytes answer(request, request + 2);
    Put16(answer, 0x8400);
    Put16(answer, 1);
    Put16(answer, 1);
    Put16(answer, 0);
    Put16(answer, 0);
    answer.insert(answer.end(), request + 12, request + questionEnd);
    answer[answer.size() - 2] &= 0x7F;  // the question's class without the QU bit
    Put16(answer, 0xC00C);
    Put16(answer, 12);
    Put16(answer, 1);
    answer.insert(answer.end(), {0, 0, 0, 10});  // TTL 10 s, as for a legacy unicast answer
    Bytes target;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t dot = name.find('.', start);
        if (dot == std::string::npos) dot = name.size();
        target.push_back(static_cast<std::uint8_t>(dot - start));
        target.insert(target.end(), name.begin() + static_cast<std::ptrdiff_t>(start),
                      name.begin() + static_cast<std::ptrdiff_t>(dot));
        start = dot + 1;
    }
    target.push_back(0);
    Put16(answer, static_cast<unsigned>(target.size()));
    answer.insert(answer.end(), target.begin(), target.end());
    return answer;
}

}  // namespace

int main(int argc, char** argv) {
    std::string readyFile;
    std::string addressText;
    std::string netbiosName;
    std::string mdnsName;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--ready-file" && i + 1 < argc) {
            readyFile = argv[++i];
        } else if (argument == "--netbios" && i + 1 < argc) {
            netbiosName = argv[++i];
        } else if (argument == "--mdns" && i + 1 < argc) {
            mdnsName = argv[++i];
        } else {
            addressText = argument;
        }
    }
    in_addr address{};
    if (inet_pton(AF_INET, addressText.c_str(), &address) != 1 || (netbiosName.empty() && mdnsName.empty())) {
        std::fprintf(stderr,
                     "usage: qamo-lab-names [--ready-file PATH] ADDRESS [--netbios NAME] [--mdns NAME]\n");
        return 2;
    }
    const auto* octets = reinterpret_cast<const std::uint8_t*>(&address);
    const std::string reverse = std::to_string(octets[3]) + "." + std::to_string(octets[2]) + "." +
                                std::to_string(octets[1]) + "." + std::to_string(octets[0]) + ".in-addr.arpa";

    qamo::UniqueFd netbios = netbiosName.empty() ? qamo::UniqueFd() : BindUdp(address, 137);
    qamo::UniqueFd mdns = mdnsName.empty() ? qamo::UniqueFd() : BindUdp(address, 5353);
    if ((!netbiosName.empty() && !netbios) || (!mdnsName.empty() && !mdns)) return 1;
    if (!readyFile.empty() && !std::ofstream(readyFile)) {
        std::fprintf(stderr, "qamo-lab-names: cannot create %s\n", readyFile.c_str());
        return 1;
    }

    pollfd entries[2] = {{netbios.Get(), POLLIN, 0}, {mdns.Get(), POLLIN, 0}};
    for (;;) {
        if (::poll(entries, 2, -1) < 0 && errno != EINTR) return 1;
        for (int k = 0; k < 2; ++k) {
            if ((entries[k].revents & POLLIN) == 0) continue;
            std::uint8_t request[1500];
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t received = ::recvfrom(entries[k].fd, request, sizeof request, 0,
                                                reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (received <= 0) continue;
            const auto size = static_cast<std::size_t>(received);
            const Bytes answer = k == 0 ? NodeStatusResponse(request, size, netbiosName)
                                        : PtrResponse(request, size, reverse, mdnsName);
            if (answer.empty()) continue;
            (void)::sendto(entries[k].fd, answer.data(), answer.size(), 0,
                           reinterpret_cast<const sockaddr*>(&from), fromLength);
        }
    }
}
