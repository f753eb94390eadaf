// How long starting a probe helper takes: fork and exec of qamo-ip-probe,
// its privilege steps and socket opening, and its Hello, then its end when
// the channel closes. Prints the median, the 95th percentile and the maximum
// of N starts (default 100), beside the same figures for a bare process
// start (fork and exec of /bin/true, until it ended) on the same machine at
// the same time, which a loaded machine makes slow. Sends nothing.
//   build/app/qamo-ip-probe-start-bench [N]
#include "net/ProbeHelperLink.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const std::string path = qamo::FindProbeHelper();
    if (path.empty()) {
        std::fprintf(stderr, "qamo-ip-probe not found beside this program\n");
        return 1;
    }
    std::vector<double> startMs;
    std::vector<double> endMs;
    std::vector<double> bareMs;
    for (int i = 0; i < runs; ++i) {
        const auto spawned = std::chrono::steady_clock::now();
        pid_t pid = 0;
        char name[] = "true";
        char* const trueArgv[] = {name, nullptr};
        char* const trueEnvp[] = {nullptr};
        if (::posix_spawn(&pid, "/bin/true", nullptr, nullptr, trueArgv, trueEnvp) == 0)
            ::waitpid(pid, nullptr, 0);
        bareMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - spawned).count());

        std::string error;
        const auto began = std::chrono::steady_clock::now();
        auto link = qamo::ProbeHelperLink::Start(path, error);
        const auto ready = std::chrono::steady_clock::now();
        if (!link) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        link.reset();
        const auto ended = std::chrono::steady_clock::now();
        startMs.push_back(std::chrono::duration<double, std::milli>(ready - began).count());
        endMs.push_back(std::chrono::duration<double, std::milli>(ended - ready).count());
    }
    const auto print = [runs](const char* what, std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        std::printf("%-22s median %6.2f ms   p95 %6.2f ms   max %6.2f ms   (%d runs)\n", what,
                    values[values.size() / 2], values[values.size() * 95 / 100], values.back(), runs);
    };
    print("bare /bin/true start", bareMs);
    print("start until Hello", startMs);
    print("close and reap", endMs);
    return 0;
}
