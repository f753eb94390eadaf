// servers: one line per service with the window's texts, exit status 0 only
// when all three say IO, and the profile chosen by --profile.
#include "CliFixture.h"
#include "scan/ServerSettings.h"

#include <gtest/gtest.h>

namespace qamo {
namespace {

class ServersCommandTest : public CliTest {
protected:
    ServersCommandTest() { settings.InitServerSettings(); }

    // Every server of profile index answers and accepts its port.
    void AllServersUp(int index) {
        const ServerProfile& profile = settings.m_serverProfiles[index];
        for (const ServiceEndpoint* endpoint : {&profile.varno, &profile.ostrum, &profile.download})
            probes.Answering(endpoint->address).openPorts.insert(endpoint->port);
    }

    ServerSettings settings;
};

TEST_F(ServersCommandTest, ExitStatusFollowsTheOutcomes) {
    AllServersUp(0);
    ASSERT_EQ(Run({"servers"}), 0) << err.str();
    const ServerProfile& pub = settings.m_serverProfiles[0];
    EXPECT_EQ(out.str(), "Varno Port " + pub.varno.port + " IO\n" + "Ostrum Port " + pub.ostrum.port +
                             " IO\n" + "Download Port " + pub.download.port + " IO\n");
    EXPECT_EQ(err.str(), "");

    // Ostrum refuses its port (Ostrum and Download may share a host: close only Ostrum's port).
    probes.Host(pub.ostrum.address).openPorts.erase(pub.ostrum.port);
    EXPECT_EQ(Run({"servers"}), 1);
    EXPECT_NE(out.str().find("Ostrum Port " + pub.ostrum.port + " ERROR\n"), std::string::npos);

    // Varno does not answer at all.
    probes.Host(pub.varno.address).ping = 0;
    EXPECT_EQ(Run({"servers"}), 1);
    EXPECT_EQ(out.str().substr(0, out.str().find('\n')), "Varno ERROR");
}

TEST_F(ServersCommandTest, ProfileOptionChoosesTheServers) {
    AllServersUp(1);
    ASSERT_EQ(Run({"servers", "--profile", "Priv192"}), 0) << out.str();
    const ServerProfile& priv = settings.m_serverProfiles[1];
    EXPECT_EQ(probes.CallsStartingWith("Ping ").front(), "Ping " + priv.varno.address + " 1000");
    EXPECT_NE(out.str().find("Varno Port " + priv.varno.port + " IO"), std::string::npos);

    probes.ClearCalls();
    EXPECT_EQ(Run({"servers"}), 1);  // Public's servers are silent here
    EXPECT_EQ(out.str(), "Varno ERROR\nOstrum ERROR\nDownload ERROR\n");
    EXPECT_EQ(probes.CallsStartingWith("Ping ").front(),
              "Ping " + settings.m_serverProfiles[0].varno.address + " 1000");
}

}  // namespace
}  // namespace qamo
