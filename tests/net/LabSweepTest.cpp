// The real sweep engine against the lab's hosts (layout: tests/lab/lab.sh):
// each address gets the outcome Ping gives it, answers and ICMP errors are
// matched on one socket, and a stop sends nothing more.
#include "FdCount.h"
#include "LabFixture.h"
#include "net/CancelEvent.h"
#include "net/EchoSweep.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qamo {
namespace {

using test::LabTest;
using test::OpenFdCount;
using LabSweep = LabTest;

TEST_F(LabSweep, GivesEachAddressTheOutcomeOfPing) {
    // The outcomes of LabPing.AnsweredSilentAndUnreachable, all at once:
    // ICMP errors and answers of one socket go to the right address.
    const std::vector<std::pair<std::string, int>> cases = {
        {"198.51.100.7", -1},
        {"192.168.1.10", 1},
        {"192.168.1.60", 0},
        {"192.168.1.50", 0},
        {"192.168.1.1", 1},
        {"203.0.113.10", 1},
        {"192.168.192.20", 0},
        {"300.1.1.1", -1},
        {"255.255.255.255", -1},
        {"abc", -1},
        {"198.51.100.8", -1},
        {"192.168.1.30", 1},
        {"192.168.1.31", 1},
        {"192.168.1.61", 0},
        {"192.168.1.40", 1},
        // The gateway redirects the first request there; the reply follows.
        {lab::Variable("REDIRECTED"), 1},
    };
    std::vector<std::string> addresses;
    addresses.reserve(cases.size());
    for (const auto& [address, expected] : cases) addresses.push_back(address);
    const int before = OpenFdCount();
    const long sentBefore = lab::SentEchoRequests();

    std::map<std::size_t, int> outcomes;
    const auto sweep = MakeEchoSweep();
    const bool completed = sweep->Sweep(addresses, 500,
                                        [&](std::size_t index, const SweepEcho& outcome) {
                                            EXPECT_FALSE(outcome.error);
                                            EXPECT_EQ(outcomes.count(index), 0u)
                                                << "reported twice: " << addresses[index];
                                            outcomes[index] = outcome.echo;
                                        },
                                        {});

    EXPECT_TRUE(completed);
    ASSERT_EQ(outcomes.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(outcomes[i], cases[i].second) << cases[i].first;
    // One request for each address the socket accepted (not the three that
    // convert to the broadcast address).
    EXPECT_EQ(lab::SentEchoRequests() - sentBefore, static_cast<long>(cases.size()) - 3);
    EXPECT_EQ(OpenFdCount(), before);
}

TEST_F(LabSweep, AStopSendsNothingMore) {
    // The router answers at once; the silent addresses behind it wait.
    std::vector<std::string> addresses = {"192.168.1.1"};
    for (int k = 60; k <= 254; ++k) addresses.push_back("192.168.1." + std::to_string(k));
    std::stop_source stop;
    long sentAtStop = -1;
    std::size_t reported = 0;
    const auto sweep = MakeEchoSweep();
    const bool completed = sweep->Sweep(
        addresses, 500,
        [&](std::size_t, const SweepEcho&) {
            ++reported;
            if (sentAtStop < 0) {
                sentAtStop = lab::SentEchoRequests();
                stop.request_stop();
            }
        },
        stop.get_token());
    EXPECT_FALSE(completed);
    EXPECT_EQ(reported, 1u);
    EXPECT_EQ(lab::SentEchoRequests(), sentAtStop);
}

TEST_F(LabSweep, TheCancelDescriptorEndsASweepLikeAStop) {
    CancelEvent cancel;
    std::vector<std::string> addresses = {"192.168.1.1", "192.168.1.60", "192.168.1.61"};
    long sentAtCancel = -1;
    const auto sweep = MakeEchoSweep(cancel.Fd());
    const bool completed = sweep->Sweep(addresses, 500,
                                        [&](std::size_t, const SweepEcho&) {
                                            if (sentAtCancel < 0) {
                                                sentAtCancel = lab::SentEchoRequests();
                                                cancel.Raise();
                                            }
                                        },
                                        {});
    EXPECT_FALSE(completed);
    EXPECT_EQ(lab::SentEchoRequests(), sentAtCancel);
}

}  // namespace
}  // namespace qamo
