// TCP listener for the test lab: listens on every ADDRESS:PORT given, accepts
// each connection and closes it at once, and runs until it is terminated.
// The lab script starts one inside each namespace that must accept a port.
//
//   qamo-lab-listen [--ready-file PATH] ADDRESS:PORT...
//
// PATH is created once every socket listens, so the script knows when the
// lab is ready.

#include "net/UniqueFd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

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

}  // namespace

int main(int argc, char** argv) {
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
