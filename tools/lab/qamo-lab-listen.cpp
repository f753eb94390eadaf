// TCP listener for the test lab: listens on every ADDRESS:PORT given, accepts
// each connection and closes it at once, and runs until it is terminated.
// The lab script starts one inside each namespace that must accept a port.
//
//   qamo-lab-listen [--ready-file PATH] ADDRESS:PORT...
//
// PATH is created once every socket listens, so the script knows when the
// lab is ready.
//
//   qamo-lab-listen [--ready-file PATH] --forge-unreachable FROM
//
// The attacker of the lab instead: run in a host whose kernel ignores echo
// requests (icmp_echo_ignore_all), it answers each echo request to this host
// first with a forged ICMP "host unreachable" sent from the third address
// FROM, then 150 ms later with the real echo reply. A tool that believes any
// sender's error reports the host as unreachable.

#include "net/UniqueFd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

qamo::UniqueFd ListenOn(const std::string& endpoint) {
    const auto colon = endpoint.rfind(':');
    if (colon == std::string::npos) {
        std::fprintf(stderr, "qamo-lab-listen: expected ADDRESS:PORT, got %s\n", endpoint.c_str());
        return {};
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::atoi(endpoint.c_str() + colon + 1)));
    if (inet_pton(AF_INET, endpoint.substr(0, colon).c_str(), &address.sin_addr) != 1) {
        std::fprintf(stderr, "qamo-lab-listen: bad address in %s\n", endpoint.c_str());
        return {};
    }
    qamo::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int on = 1;
    if (!fd || setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.Get(), 64) != 0) {
        std::fprintf(stderr, "qamo-lab-listen: cannot listen on %s: %s\n", endpoint.c_str(),
                     std::strerror(errno));
        return {};
    }
    return fd;
}

std::uint16_t Checksum(const unsigned char* data, std::size_t length) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < length; i += 2)
        sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    if (length % 2 != 0) sum += static_cast<std::uint32_t>(data[length - 1] << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

void PutChecksum(unsigned char* data, std::size_t length, std::size_t at) {
    data[at] = data[at + 1] = 0;
    const std::uint16_t sum = Checksum(data, length);
    data[at] = static_cast<unsigned char>(sum >> 8);
    data[at + 1] = static_cast<unsigned char>(sum & 0xFF);
}

// Sends an IPv4 packet with the given source (IP_HDRINCL: any source).
void SendFrom(int raw, std::uint32_t source, std::uint32_t destination, const unsigned char* icmp,
              std::size_t icmpLength) {
    unsigned char packet[1500] = {};
    const std::size_t length = 20 + icmpLength;
    packet[0] = 0x45;
    packet[2] = static_cast<unsigned char>(length >> 8);
    packet[3] = static_cast<unsigned char>(length & 0xFF);
    packet[8] = 64;
    packet[9] = IPPROTO_ICMP;
    std::memcpy(packet + 12, &source, 4);
    std::memcpy(packet + 16, &destination, 4);
    PutChecksum(packet, 20, 10);
    std::memcpy(packet + 20, icmp, icmpLength);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = destination;
    (void)::sendto(raw, packet, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

int Forge(const std::string& fromText, const std::string& readyFile) {
    std::uint32_t from = 0;
    if (inet_pton(AF_INET, fromText.c_str(), &from) != 1) return 2;
    qamo::UniqueFd listen(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP));
    qamo::UniqueFd send(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_RAW));
    if (!listen || !send) {
        std::fprintf(stderr, "qamo-lab-listen: raw sockets: %s\n", std::strerror(errno));
        return 1;
    }
    if (!readyFile.empty() && !std::ofstream(readyFile)) return 1;
    unsigned char packet[1500];
    for (;;) {
        const ssize_t received = ::recv(listen.Get(), packet, sizeof packet, 0);
        if (received < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        const std::size_t headerLength = static_cast<std::size_t>(packet[0] & 0x0F) * 4;
        if (static_cast<std::size_t>(received) < headerLength + 8 || packet[headerLength] != ICMP_ECHO)
            continue;
        std::uint32_t requester = 0;
        std::uint32_t self = 0;
        std::memcpy(&requester, packet + 12, 4);
        std::memcpy(&self, packet + 16, 4);
        // The forged error quotes the request's IP header and 8 bytes, as a
        // router's would.
        unsigned char error[8 + 60 + 8] = {ICMP_DEST_UNREACH, ICMP_HOST_UNREACH};
        const std::size_t quoted = headerLength + 8;
        std::memcpy(error + 8, packet, quoted);
        PutChecksum(error, 8 + quoted, 2);
        SendFrom(send.Get(), from, requester, error, 8 + quoted);
        const timespec pause{0, 150 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
        const std::size_t echoLength = static_cast<std::size_t>(received) - headerLength;
        unsigned char* reply = packet + headerLength;
        reply[0] = ICMP_ECHOREPLY;
        PutChecksum(reply, echoLength, 2);
        SendFrom(send.Get(), self, requester, reply, echoLength);
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) != "--forge-unreachable") continue;
        const std::string ready = (i >= 2 && std::string(argv[1]) == "--ready-file") ? argv[2] : "";
        return Forge(argv[i + 1], ready);
    }
    std::string readyFile;
    std::vector<qamo::UniqueFd> listeners;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--ready-file" && i + 1 < argc) {
            readyFile = argv[++i];
            continue;
        }
        qamo::UniqueFd fd = ListenOn(argument);
        if (!fd) {
            return 1;
        }
        listeners.push_back(std::move(fd));
    }
    if (listeners.empty()) {
        std::fprintf(stderr, "usage: qamo-lab-listen [--ready-file PATH] ADDRESS:PORT...\n");
        return 2;
    }
    if (!readyFile.empty() && !std::ofstream(readyFile)) {
        std::fprintf(stderr, "qamo-lab-listen: cannot create %s\n", readyFile.c_str());
        return 1;
    }

    std::vector<pollfd> entries;
    entries.reserve(listeners.size());
    for (const qamo::UniqueFd& fd : listeners) {
        entries.push_back({fd.Get(), POLLIN, 0});
    }
    for (;;) {
        if (::poll(entries.data(), entries.size(), -1) < 0 && errno != EINTR) {
            return 1;
        }
        for (pollfd& entry : entries) {
            if ((entry.revents & POLLIN) != 0) {
                qamo::UniqueFd connection(::accept4(entry.fd, nullptr, nullptr, SOCK_CLOEXEC));
            }
        }
    }
}
