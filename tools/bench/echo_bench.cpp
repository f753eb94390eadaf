// Echo probe benchmark. Runs only inside the lab:
//
//   tests/lab/with-lab.sh [--ping-group] -- build/tools/echo-bench [ROUNDS]
//
// Sends echo requests with the searches' 500 ms time-out to the lab's silent
// addresses and answering hosts and prints the time per address, and how far
// a silent address overshoots the time-out (target: under 1 %).

#include "net/EchoSocket.h"
#include "net/NetTools.h"
#include "tools/lab/LabEnvironment.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kSearchTimeoutMs = 500;

struct Figures {
    int expected = 0;
    int count = 0;
    int wrong = 0;  // results other than the expected one
    double totalMs = 0;
    double minMs = 1e12;
    double maxMs = 0;

    void Add(double ms, int result) {
        ++count;
        wrong += result != expected ? 1 : 0;
        totalMs += ms;
        minMs = std::min(minMs, ms);
        maxMs = std::max(maxMs, ms);
    }
    double MeanMs() const { return count ? totalMs / count : 0; }
};

Figures Measure(qamo::NetTools& tools, const std::vector<std::string>& addresses, int rounds, int expected) {
    Figures figures;
    figures.expected = expected;
    for (int round = 0; round < rounds; ++round) {
        for (const std::string& address : addresses) {
            const auto start = std::chrono::steady_clock::now();
            const int result = tools.Ping(address, kSearchTimeoutMs);
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            figures.Add(took.count(), result);
        }
    }
    return figures;
}

void Print(const char* label, const Figures& figures) {
    std::printf("%-20s %4d pings  mean %8.3f ms  min %8.3f ms  max %8.3f ms  unexpected %d\n", label,
                figures.count, figures.MeanMs(), figures.minMs, figures.maxMs, figures.wrong);
}

}  // namespace

int main(int argc, char** argv) {
    if (!qamo::lab::InsideLabPc()) {
        std::fprintf(stderr,
                     "echo-bench sends packets and runs only inside the lab:\n"
                     "  tests/lab/with-lab.sh -- %s\n",
                     argv[0]);
        return 2;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    std::vector<std::string> silent;
    for (int host = 60; host <= 70; ++host) {
        silent.push_back("192.168.1." + std::to_string(host));
    }
    const std::vector<std::string> answering = {"192.168.1.1", "192.168.1.10", "192.168.1.30", "192.168.1.31",
                                                "192.168.1.40"};

    qamo::NetTools tools;
    std::printf("echo socket: %s, time-out %u ms, %d rounds\n",
                qamo::EchoSocketModeName(qamo::ProbeEchoSocketMode()), kSearchTimeoutMs, rounds);
    // One round first so that neighbour entries exist, as they would after
    // the first pass of a scan.
    Measure(tools, answering, 1, 1);
    const Figures answered = Measure(tools, answering, rounds * 4, 1);
    const Figures timedOut = Measure(tools, silent, rounds, 0);
    Print("answering address", answered);
    Print("silent address", timedOut);
    const double overheadPercent = (timedOut.MeanMs() - kSearchTimeoutMs) * 100.0 / kSearchTimeoutMs;
    const double worstPercent = (timedOut.maxMs - kSearchTimeoutMs) * 100.0 / kSearchTimeoutMs;
    std::printf(
        "overhead above the time-out per silent address: mean %.3f %%, worst %.3f %% "
        "(target < 1 %%)\n",
        overheadPercent, worstPercent);
    return answered.wrong == 0 && timedOut.wrong == 0 ? 0 : 1;
}
