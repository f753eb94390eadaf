// The retries of the engine that sends one request per address (Windows)
// over a scripted engine: which try of an address answers, how many tries
// the measured loss gives, what is asked again and what is not, and a stop.
#include "net/Probes.h"
#include "net/RetryingEchoSweep.h"
#include "support/SweepOnlyProbes.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace qamo {
namespace {

constexpr int kUnsent = -9;  // script word: a request the system refused for the moment (-1, unsent)

// Each address's outcome at its first, second, ... try; past the end of its
// script an address stays silent (0).
class ScriptedEngine final : public EchoSweep {
public:
    bool Sweep(const std::vector<std::string>& addresses, std::uint32_t, const SweepResultHandler& onResult,
               std::stop_token stop) override {
        ++rounds;
        asked.push_back(addresses);
        if (rounds == stopInRound) {
            // Half of this round is reported, then the stop comes.
            for (std::size_t i = 0; i < addresses.size() / 2; ++i) onResult(i, Outcome(addresses[i]));
            stopper->request_stop();
            return false;
        }
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            if (stop.stop_requested()) return false;
            onResult(i, Outcome(addresses[i]));
        }
        return true;
    }

    std::map<std::string, std::vector<int>> script;
    int rounds = 0;
    int stopInRound = 0;
    std::stop_source* stopper = nullptr;
    std::vector<std::vector<std::string>> asked;

private:
    SweepEcho Outcome(const std::string& address) {
        const std::size_t tryIndex = tries[address]++;
        const std::vector<int>& outcomes = script[address];
        const int word = tryIndex < outcomes.size() ? outcomes[tryIndex] : 0;
        SweepEcho outcome;
        if (address == "10.0.0.66") {
            outcome.error = std::make_exception_ptr(std::runtime_error("raised"));
            return outcome;
        }
        if (word == kUnsent) {
            outcome.echo = -1;
            outcome.unsent = SweepUnsent::Unsent;
            return outcome;
        }
        outcome.echo = word;
        return outcome;
    }
    std::map<std::string, std::size_t> tries;
};

struct Reported {
    std::map<std::string, int> echo;
    std::map<std::string, int> times;  // how often each address was reported
    std::map<std::string, bool> unsent;
    std::map<std::string, bool> error;
};

struct Fixture {
    ScriptedEngine* engine = nullptr;
    std::unique_ptr<RetryingEchoSweep> sweep;
    Fixture() {
        auto owned = std::make_unique<ScriptedEngine>();
        engine = owned.get();
        sweep = std::make_unique<RetryingEchoSweep>(std::move(owned));
    }
    Reported Run(const std::vector<std::string>& addresses, std::stop_token stop = {},
                 bool* finished = nullptr) {
        Reported reported;
        const bool done = sweep->Sweep(
            addresses, 500,
            [&](std::size_t index, const SweepEcho& outcome) {
                const std::string& address = addresses.at(index);
                reported.echo[address] = outcome.echo;
                ++reported.times[address];
                reported.unsent[address] = outcome.unsent != SweepUnsent::No;
                reported.error[address] = static_cast<bool>(outcome.error);
            },
            stop);
        if (finished) *finished = done;
        return reported;
    }
};

TEST(RetryingEchoSweep, OnALosslessLinkSilentAddressesGetTheFewestTriesAndOnlyThey) {
    Fixture f;
    f.engine->script = {{"10.0.0.1", {1}}, {"10.0.0.2", {kEchoNotSent}}, {"10.0.0.4", {1}}};
    const std::vector<std::string> addresses = {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.66"};
    const Reported reported = f.Run(addresses);
    EXPECT_EQ(reported.echo, (std::map<std::string, int>{{"10.0.0.1", 1},
                                                         {"10.0.0.2", kEchoNotSent},
                                                         {"10.0.0.3", 0},
                                                         {"10.0.0.4", 1},
                                                         {"10.0.0.66", 0}}));
    EXPECT_TRUE(reported.error.at("10.0.0.66"));
    for (const auto& [address, times] : reported.times) EXPECT_EQ(times, 1) << address;
    // Neither an answer nor a request without a route nor a raised error is
    // asked again.
    EXPECT_EQ(f.engine->asked, (std::vector<std::vector<std::string>>{addresses, {"10.0.0.3"}}));
    const SweepLoss loss = f.sweep->LastLoss();
    EXPECT_EQ(loss.answered, 2u);
    EXPECT_EQ(loss.answeredLate, 0u);
    EXPECT_EQ(loss.maxTries, 2u);
}

TEST(RetryingEchoSweep, AnswersLostToEarlyTriesAreFoundAndTheTriesGrowWithTheLoss) {
    Fixture f;
    // Of ten hosts, four answer only to a later try: a lossy link. The one
    // that answers only its fifth try is still found, as the measured loss
    // raises the tries; a silent address gets the most tries, no more.
    std::vector<std::string> addresses;
    for (int i = 1; i <= 11; ++i) addresses.push_back("10.0.0." + std::to_string(i));
    for (int i = 1; i <= 6; ++i) f.engine->script[addresses[i - 1]] = {1};
    f.engine->script["10.0.0.7"] = {0, 1};
    f.engine->script["10.0.0.8"] = {-1, kUnsent, 1};  // "host unreachable": this PC's ARP lost
    f.engine->script["10.0.0.9"] = {0, 0, 1};
    f.engine->script["10.0.0.10"] = {0, 0, 0, 0, 1};
    const Reported reported = f.Run(addresses);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(reported.echo.at(addresses[i - 1]), 1) << addresses[i - 1];
    EXPECT_EQ(reported.echo.at("10.0.0.11"), 0);
    for (const auto& [address, times] : reported.times) EXPECT_EQ(times, 1) << address;
    EXPECT_EQ(f.engine->rounds, static_cast<int>(EchoRetryTries{}.maxTries));
    EXPECT_EQ(f.engine->asked.back(), std::vector<std::string>{"10.0.0.11"});
    const SweepLoss loss = f.sweep->LastLoss();
    EXPECT_EQ(loss.answered, 10u);
    EXPECT_EQ(loss.answeredLate, 4u);
    EXPECT_EQ(loss.maxTries, EchoRetryTries{}.maxTries);
}

TEST(RetryingEchoSweep, ARequestNotSentForTheMomentIsAskedAgainAndStaysUnknownWhenItStaysSo) {
    Fixture f;
    // .3: a later try without an answer in time is silence.
    f.engine->script = {{"10.0.0.1", {kUnsent, 1}},
                        {"10.0.0.2", std::vector<int>(EchoRetryTries{}.maxTries, kUnsent)},
                        {"10.0.0.3", {kUnsent}}};
    const Reported reported = f.Run({"10.0.0.1", "10.0.0.2", "10.0.0.3"});
    EXPECT_EQ(reported.echo.at("10.0.0.3"), 0);
    EXPECT_FALSE(reported.unsent.at("10.0.0.3"));
    EXPECT_EQ(reported.echo.at("10.0.0.1"), 1);
    // Never "no answer": nobody saw the request to its end.
    EXPECT_EQ(reported.echo.at("10.0.0.2"), -1);
    EXPECT_TRUE(reported.unsent.at("10.0.0.2"));
}

TEST(RetryingEchoSweep, AStopEndsAtOnceAndReportsOnlyWhatWasKnown) {
    Fixture f;
    std::stop_source stop;
    f.engine->stopper = &stop;
    f.engine->stopInRound = 2;
    f.engine->script = {{"10.0.0.1", {1}}, {"10.0.0.3", {0, 1}}};
    bool finished = true;
    const Reported reported =
        f.Run({"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"}, stop.get_token(), &finished);
    EXPECT_FALSE(finished);
    // Round two asked .2 .3 .4 and reported .2 (silent again) before the
    // stop: neither that nor the others' silence of round one is final.
    EXPECT_EQ(reported.echo, (std::map<std::string, int>{{"10.0.0.1", 1}}));
    EXPECT_EQ(f.engine->rounds, 2);
}

// The free search's confirmation over the retrying engine: an address that
// answers only a late try is in use, not free.
class RetryingProbes final : public SweepOnlyProbes {
public:
    explicit RetryingProbes(std::unique_ptr<EchoSweep> engine)
        : SweepOnlyProbes(*engine), m_engine(std::move(engine)) {}
    std::vector<bool> AnsweredArpLately(const std::vector<std::string>& addresses) override {
        std::vector<bool> answered;
        answered.reserve(addresses.size());
        for (const std::string& address : addresses) answered.push_back(address == "10.0.0.4");
        return answered;
    }

private:
    std::unique_ptr<EchoSweep> m_engine;
};

TEST(RetryingEchoSweep, TheConfirmationOfFreeAddressesUsesItsTriesAndTheArpCheck) {
    auto owned = std::make_unique<ScriptedEngine>();
    ScriptedEngine& engine = *owned;
    engine.script = {{"10.0.0.2", {0, 0, 0, 1}}};
    RetryingProbes probes(std::make_unique<RetryingEchoSweep>(std::move(owned)));
    const auto checks = probes.ConfirmSilence({"10.0.0.1", "10.0.0.2", "10.0.0.4"}, 500, {});
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_EQ(checks[0].silence, Silence::Confirmed);
    EXPECT_EQ(checks[1].silence, Silence::EchoAnswered);
    EXPECT_EQ(checks[2].silence, Silence::ArpAnswered);
}

}  // namespace
}  // namespace qamo
