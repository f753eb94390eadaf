// Runs the command line against the scripted fake probes: fixed clock, no
// pauses, the echo privilege granted unless a test takes it away.
#pragma once

#include "cli/RunCli.h"
#include "support/FakeProbes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace qamo {

class CliTest : public ::testing::Test {
protected:
    CliTest() {
        // Vendor names from the small registry fixture, whatever is installed.
#ifdef _WIN32
        ::_putenv_s("QAMO_IP_IEEE_DATA", QAMO_TEST_IEEE_DATA);
#else
        ::setenv("QAMO_IP_IEEE_DATA", QAMO_TEST_IEEE_DATA, 1);
#endif
        probes.SetLocalHostName("techniker-pc");
        probes.SetLocalAddresses("10.0.0.7|192.168.5.9");
        probes.Host("10.0.0.7").mac = "AA:BB:CC:00:00:07";
        environment.echoSocketMode = [this] { return echoMode; };
        environment.clock = [] { return ProtocolTime{5, 3, 2012, 9, 4}; };
        environment.sleep = [](std::chrono::milliseconds) {};
        environment.stop = stopSource.get_token();
    }

    int Run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        return RunCommandLine(args, environment);
    }

    static constexpr ProtocolTime kTime{5, 3, 2012, 9, 4};

    FakeProbes probes;
    std::ostringstream out;
    std::ostringstream err;
    EchoSocketMode echoMode = EchoSocketMode::Raw;
    std::stop_source stopSource;
    CliEnvironment environment{probes, out, err};
};

}  // namespace qamo
