// Probes::ConfirmSilence over a scripted sweep engine: which round's sweep an
// answer comes in (a lossy link), what each outcome says, and a stop.
#include "net/Probes.h"
#include "support/SweepOnlyProbes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qamo {
namespace {

// How an address answers the confirming sweeps: in which round (1, 2, ...;
// 0 never) and how.
struct Answer {
    int round = 0;
    bool echo = false;  // else ARP only
};

class RoundSweep final : public EchoSweep {
public:
    bool Sweep(const std::vector<std::string>& addresses, std::uint32_t, const SweepResultHandler& onResult,
               std::stop_token stop) override {
        ++rounds;
        asked.push_back(addresses);
        if (rounds == stopInRound) {
            // As a click on "Anhalten" would: the engine ends at once.
            stopper->request_stop();
            return false;
        }
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            if (stop.stop_requested()) return false;
            SweepEcho outcome;
            const auto found = script.find(addresses[i]);
            if (found != script.end() && found->second.round == rounds) {
                outcome.arpAnswered = true;
                outcome.mac = "02:10:00:00:00:01";
                outcome.echo = found->second.echo ? 1 : 0;
            }
            onResult(i, outcome);
        }
        return true;
    }

    std::map<std::string, Answer> script;
    int rounds = 0;
    int stopInRound = 0;  // this round's sweep is stopped before it reports
    std::stop_source* stopper = nullptr;
    std::vector<std::vector<std::string>> asked;
};

struct RoundProbes final : SweepOnlyProbes {
    RoundProbes() : SweepOnlyProbes(sweep) {}
    RoundSweep sweep;
};

TEST(ConfirmSilence, AnAnswerInALaterRoundIsFoundAndOnlySilenceIsAskedAgain) {
    RoundProbes probes;
    probes.sweep.script = {{"10.0.0.2", {1, true}}, {"10.0.0.3", {2, false}}, {"10.0.0.4", {3, true}}};
    const std::vector<std::string> addresses = {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"};
    const auto checks = probes.ConfirmSilence(addresses, 500, {});
    ASSERT_EQ(checks.size(), 4U);
    EXPECT_EQ(checks[0].silence, Silence::Confirmed);
    EXPECT_EQ(checks[1].silence, Silence::EchoAnswered);
    EXPECT_EQ(checks[2].silence, Silence::ArpAnswered);
    EXPECT_EQ(checks[2].mac, "02:10:00:00:00:01");
    EXPECT_EQ(checks[3].silence, Silence::EchoAnswered) << "the last round's answer still counts";
    EXPECT_EQ(probes.sweep.asked,
              (std::vector<std::vector<std::string>>{
                  addresses, {"10.0.0.1", "10.0.0.3", "10.0.0.4"}, {"10.0.0.1", "10.0.0.4"}}));
}

TEST(ConfirmSilence, AStopInALaterRoundLeavesEveryAddressUnasked) {
    RoundProbes probes;
    std::stop_source stop;
    probes.sweep.stopInRound = 2;
    probes.sweep.stopper = &stop;
    probes.sweep.script = {{"10.0.0.2", {1, true}}};
    const auto checks = probes.ConfirmSilence({"10.0.0.1", "10.0.0.2"}, 500, stop.get_token());
    ASSERT_EQ(checks.size(), 2U);
    for (const SilenceCheck& check : checks) EXPECT_EQ(check.silence, Silence::NotAsked);
}

}  // namespace
}  // namespace qamo
