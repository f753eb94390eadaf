// How a run is controlled from outside: a stop (Ctrl-C) ends it after the
// probe under way with nothing on standard output, progress goes to standard
// error only when asked for, and SIGINT/SIGTERM become a stop request.
#include "CliFixture.h"
#include "cli/ConsoleObserver.h"
#include "cli/SignalStop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

namespace qamo {
namespace {

TEST_F(CliTest, StopEndsTheScanAfterTheProbeUnderWayAndPrintsNothing) {
    probes.Answering("10.0.0.3", "52:54:00:00:00:03", "pc3");
    probes.onCall = [this](const std::string& call) {
        if (call == "Ping 10.0.0.3 500") stopSource.request_stop();
    };
    EXPECT_EQ(Run({"scan", "10.0.0.1", "10.0.0.20", "--names", "--service"}), 130);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("Abgebrochen"), std::string::npos);
    // Not even the rest of 10.0.0.3's probes (MAC, name, port) went out.
    EXPECT_EQ(probes.CallsStartingWith("Ping ").back(), "Ping 10.0.0.3 500");
    EXPECT_EQ(probes.CallsStartingWith("Ping ").size(), 3u);
    EXPECT_TRUE(probes.CallsStartingWith("LookupMacAddress 10.0.0.3").empty());
    EXPECT_TRUE(probes.CallsStartingWith("TestTcpPort").empty());
}

TEST_F(CliTest, StopEndsFreeSearchAndServerTestWithTheSignalsStatus) {
    environment.stopStatus = [] { return 128 + SIGTERM; };
    probes.onCall = [this](const std::string& call) {
        if (call.rfind("Ping ", 0) == 0) stopSource.request_stop();
    };
    EXPECT_EQ(Run({"free", "5"}), 143);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(probes.CallsStartingWith("Ping ").size(), 1u);

    // A fresh stop, requested while the Varno echo request is under way: no
    // port test, the pause cut short, no Ostrum or Download probe.
    stopSource = std::stop_source();
    environment.stop = stopSource.get_token();
    probes.ClearCalls();
    environment.sleep = nullptr;  // the real pause, which a stop must cut short
    EXPECT_EQ(Run({"servers"}), 143);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(probes.CallsStartingWith("Ping ").size(), 1u);
    EXPECT_TRUE(probes.CallsStartingWith("TestTcpPort").empty());
}

TEST_F(CliTest, ProgressGoesToStandardErrorWhenItIsATerminal) {
    environment.showProgress = true;
    ASSERT_EQ(Run({"scan", "10.0.0.1", "10.0.0.5"}), 0);
    EXPECT_NE(err.str().find("\rTeste IP: 10.0.0.1 (1/5)"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("\rTeste IP: 10.0.0.5 (5/5)"), std::string::npos);
    // The summary stays on its line at the end, as the parallel scan's does.
    EXPECT_NE(err.str().find("\r5 Adressen in "), std::string::npos) << err.str();
    EXPECT_EQ(err.str().back(), '\n');
    EXPECT_EQ(out.str().find("Teste IP"), std::string::npos);

    ASSERT_EQ(Run({"free", "2", "--base", "10.0.0.100"}), 0);
    EXPECT_NE(err.str().find("\rTeste IP: 10.0.0.102 (2/253)"), std::string::npos) << err.str();
}

// The texts of one run on the terminal line, each without its line control.
std::vector<std::string> ShownTexts(const std::string& err) {
    std::vector<std::string> texts;
    std::size_t at = 0;
    while ((at = err.find('\r', at)) != std::string::npos) {
        const std::size_t end = err.find_first_of("\r\n\033", at + 1);
        if (end != at + 1) texts.push_back(err.substr(at + 1, end - at - 1));
        at = end == std::string::npos ? err.size() : end;
    }
    return texts;
}

// Both modes on the same hosts with an echo error and a failing MAC
// look-up: an error text carries its address's own number in the search, in
// the parallel mode too, whose threads finish the other addresses in any
// order; the result is the same.
TEST_F(CliTest, BothModesNumberAnErrorByItsAddress) {
    environment.showProgress = true;
    probes.Host("10.0.0.3").throwOnPing = true;
    probes.Answering("10.0.0.2", "02:00:00:00:00:02", "zwei.lab.invalid");
    probes.Answering("10.0.0.5", "02:00:00:00:00:05").throwOnMac = true;
    probes.Answering("10.0.0.8", "02:00:00:00:00:08", "acht.lab.invalid");
    const auto errorTexts = [this] {
        std::vector<std::string> errors;
        for (const std::string& text : ShownTexts(err.str()))
            if (text.find("Error IP: ") != std::string::npos) errors.push_back(text);
        std::sort(errors.begin(), errors.end());
        return errors;
    };
    const std::vector<std::string> expected = {"MAC Error IP: 10.0.0.5 (5/9)",
                                               "Ping Error IP: 10.0.0.3 (3/9)"};
    // The rows without the columns of the sweep's measured loss, which only
    // the parallel mode measures.
    const auto rows = [this] {
        std::vector<std::string> lines;
        std::istringstream csv(out.str());
        for (std::string line; std::getline(csv, line);) {
            std::vector<std::string> fields;
            std::istringstream split(line);
            for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
            if (fields.size() > 13) fields.erase(fields.begin() + 12, fields.begin() + 14);
            std::string kept;
            for (const std::string& field : fields) kept += field + ",";
            lines.push_back(kept);
        }
        return lines;
    };
    ASSERT_EQ(Run({"scan", "10.0.0.1", "10.0.0.9", "-N", "--format", "csv"}), 0);
    const std::vector<std::string> single = rows();
    ASSERT_EQ(single.size(), 10u);
    EXPECT_EQ(errorTexts(), expected) << err.str();
    // Several runs: the parallel mode's threads take other turns each time.
    for (int run = 0; run < 5; ++run) {
        ASSERT_EQ(Run({"scan", "10.0.0.1", "10.0.0.9", "-N", "--format", "csv", "--parallel"}), 0);
        EXPECT_EQ(errorTexts(), expected) << err.str();
        EXPECT_EQ(rows(), single);
    }
    // The free search numbers by its walk: from .250 up, then down from .249.
    probes.Answering("10.0.0.247");
    ASSERT_EQ(Run({"free", "9", "--base", "10.0.0.250"}), 0);
    EXPECT_NE(err.str().find("\rTeste IP: 10.0.0.247 (7/253)"), std::string::npos) << err.str();
}

TEST(ConsoleObserverTest, CountsAddressesAndKeepsErrorTextsOnTheSameNumber) {
    std::ostringstream stream;
    {
        ConsoleScanObserver observer(stream, true, 254);
        observer.SetStatusText("");
        observer.SetStatusText("Teste IP: 192.168.1.1");
        observer.SetProgress(1, 254);
        observer.SetStatusText("Teste IP: 192.168.1.2");
        observer.SetStatusText("Ping Error IP: 192.168.1.2");
    }
    EXPECT_EQ(stream.str(),
              "\rTeste IP: 192.168.1.1 (1/254)\033[K"
              "\rTeste IP: 192.168.1.2 (2/254)\033[K"
              "\rPing Error IP: 192.168.1.2 (2/254)\033[K"
              "\r\033[K");

    std::ostringstream silent;
    {
        ConsoleScanObserver observer(silent, false, 254);
        observer.SetStatusText("Teste IP: 192.168.1.1");
    }
    EXPECT_EQ(silent.str(), "");
}

#ifdef _WIN32
TEST(SignalStopTest, CtrlCBecomesAStopRequest) {
    // The console control handler's part; the console itself is not there
    // under the test runner.
    SignalStop stop;
    ASSERT_FALSE(stop.Token().stop_requested());
    EXPECT_TRUE(stop.OnSignal(SIGINT));
    EXPECT_TRUE(stop.Token().stop_requested());
    EXPECT_EQ(stop.Signal(), SIGINT);
}
#else
TEST(SignalStopTest, SignalsBecomeAStopRequestAndHandlersAreRestored) {
    struct sigaction before {};
    ::sigaction(SIGINT, nullptr, &before);
    for (const int signal : {SIGINT, SIGTERM}) {
        SignalStop stop;
        ASSERT_FALSE(stop.Token().stop_requested());
        ASSERT_EQ(std::raise(signal), 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!stop.Token().stop_requested() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(stop.Token().stop_requested());
        EXPECT_EQ(stop.Signal(), signal);
    }
    struct sigaction after {};
    ::sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}
#endif

}  // namespace
}  // namespace qamo
