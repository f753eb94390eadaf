// MAC look-ups at the same time through the kept ARP packet socket, as the
// parallel searches' follow-up workers make them in the window: its
// duplicates share one receive queue, and no look-up may eat another's reply.
// Runs in a lab with --many-hosts, whose addresses no echo request has put
// into the neighbour table, so every look-up sends an ARP request of its own.
#include "LabFixture.h"
#include "net/RawSockets.h"
#include "net/SystemProbes.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace qamo {
namespace {

using LabKeptArp = test::LabTest;

TEST_F(LabKeptArp, ConcurrentLookUpsEachGetTheirReply) {
    KeepRawSockets();
    SystemProbes probes;
    // Every fourth address from 10.20.0.1 answers ARP (lab.sh --many-hosts).
    constexpr int kLookUps = 48;
    std::vector<std::string> macs(kLookUps);
    std::vector<int> found(kLookUps, 0);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < kLookUps; ++i) {
            threads.emplace_back([&, i] {
                const std::string address = "10.20.0." + std::to_string(1 + 4 * i);
                found[static_cast<std::size_t>(i)] =
                    probes.LookupMacAddress(address, macs[static_cast<std::size_t>(i)]);
            });
        }
    }
    for (int i = 0; i < kLookUps; ++i) {
        EXPECT_TRUE(found[static_cast<std::size_t>(i)]) << "10.20.0." << 1 + 4 * i;
        EXPECT_EQ(macs[static_cast<std::size_t>(i)], "02:10:00:00:AA:01") << "10.20.0." << 1 + 4 * i;
    }
}

}  // namespace
}  // namespace qamo
