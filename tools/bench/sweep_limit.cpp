// How many neighbour entries a sweep may hold before answering hosts get
// lost: sweeps a large range of the lab's "hm" host (lab.sh --many-hosts)
// with several neighbour budgets and counts the answering addresses found.
// Runs only inside the lab:
//
//   tests/lab/with-lab.sh --many-hosts 250 -- build/tools/sweep-limit [FIRST-INDEX COUNT] [BUDGET...]
//
// The addresses are the usable addresses of 10.20.0.0/19 from index 0 on
// (4096 by default); budgets default to 768 896 1024 1280 2048. Between two
// sweeps it waits 50 s, until the hosts' entries of the last one are gone.
// Raising the budget over the table's size overflows the kernel's neighbour
// table of the whole machine for a moment: run it on a machine of its own.
#include "net/EchoSweep.h"
#include "tools/lab/LabEnvironment.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string ManyAddress(int index) {
    return "10.20." + std::to_string(index / 254) + "." + std::to_string(index % 254 + 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (!qamo::lab::InsideLabPc() || qamo::lab::Variable("MANY_COUNT").empty()) {
        std::fprintf(stderr, "sweep-limit: runs only inside a lab with --many-hosts; nothing sent\n");
        return 2;
    }
    const int answering = std::atoi(qamo::lab::Variable("MANY_COUNT").c_str());
    const int count = 4096;
    std::vector<std::size_t> budgets;
    for (int i = 1; i < argc; ++i) budgets.push_back(std::strtoul(argv[i], nullptr, 10));
    if (budgets.empty()) budgets = {768, 896, 1024, 1280, 2048};

    std::vector<std::string> addresses;
    std::set<std::size_t> expected;
    for (int i = 0; i < count; ++i) {
        addresses.push_back(ManyAddress(i));
        if (i % 4 == 0 && i / 4 < answering) expected.insert(static_cast<std::size_t>(i));
    }
    std::printf("%zu addresses, %zu answering\n", addresses.size(), expected.size());
    bool first = true;
    for (const std::size_t budget : budgets) {
        if (!first) std::this_thread::sleep_for(std::chrono::seconds(50));
        first = false;
        qamo::SweepPace pace;
        pace.neighbourBudget = budget;
        const auto sweep = qamo::MakeEchoSweep(qamo::kNoCancel, pace);
        std::size_t found = 0, wrong = 0, failed = 0;
        const auto start = std::chrono::steady_clock::now();
        sweep->Sweep(addresses, 500,
                     [&](std::size_t index, const qamo::SweepEcho& outcome) {
                         if (outcome.echo == 1) (expected.count(index) ? found : wrong)++;
                         if (outcome.echo == -1) ++failed;
                     },
                     {});
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("budget %5zu: %5.1f s, %zu of %zu answering hosts found, %zu lost, %zu failed sends\n",
                    budget, seconds, found, expected.size(), expected.size() - found, failed);
        std::fflush(stdout);
    }
    return 0;
}
