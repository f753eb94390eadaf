// The built-in settings and the rule that maps the profile combo box to a profile.
#include "scan/ServerSettings.h"

#include <gtest/gtest.h>

namespace qamo {
namespace {

// The flags are set to true first, so that finding them false at the end shows that
// InitServerSettings clears them and does not merely leave defaults untouched.
TEST(ServerSettings, InitFillsProfilesPortsPrefixAndClearsTheTest) {
    ServerSettings settings;
    settings.m_serverTest = {true, true, true, true};
    settings.InitServerSettings();

    EXPECT_EQ(settings.m_deviceServicePort, "60117");
    // Lower case, while the scripted MAC addresses in the watch tests use upper case and still
    // count as devices.
    EXPECT_EQ(settings.m_deviceMacPrefix, "02:3a:7d");
    // An ASSERT, because the loop below indexes three profiles and must not run on fewer.
    ASSERT_EQ(settings.m_serverProfiles.size(), 3u);

    struct Ports {
        const char* name;
        const char* varno;
        const char* ostrum;
        const char* download;
    } const expected[] = {
        {"Public", "9553", "9547", "9554"},
        {"Priv192", "9548", "9547", "9554"},
        {"Prot194", "9553", "9547", "9554"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        // Varno's port is the one that varies: 9548 in Priv192, 9553 in the other two.
        const ServerProfile& p = settings.m_serverProfiles[i];
        EXPECT_EQ(p.name, expected[i].name);
        EXPECT_EQ(p.varno.port, expected[i].varno) << p.name;
        EXPECT_EQ(p.ostrum.port, expected[i].ostrum) << p.name;
        EXPECT_EQ(p.download.port, expected[i].download) << p.name;
        EXPECT_FALSE(p.varno.address.empty() || p.ostrum.address.empty() || p.download.address.empty());
    }

    const ServerTestResult& test = settings.m_serverTest;
    EXPECT_FALSE(test.varnoReachable || test.varnoPortOpen || test.ostrumReachable || test.ostrumPortOpen);
}

// Checks which services share a machine without fixing the addresses themselves, so a host may
// move as long as its services move together.
TEST(ServerSettings, SharedHostsPerProfile) {
    ServerSettings settings;
    settings.InitServerSettings();
    const auto& p = settings.m_serverProfiles;
    // Public: Ostrum and Download share a host, Varno has its own.
    EXPECT_EQ(p[0].ostrum.address, p[0].download.address);
    EXPECT_NE(p[0].varno.address, p[0].ostrum.address);
    // Priv192: Varno and Ostrum share, Download has its own.
    EXPECT_EQ(p[1].varno.address, p[1].ostrum.address);
    EXPECT_NE(p[1].download.address, p[1].varno.address);
    // Prot194: one host for all.
    EXPECT_EQ(p[2].varno.address, p[2].ostrum.address);
    EXPECT_EQ(p[2].varno.address, p[2].download.address);
}

TEST(ServerSettings, SelectionRuleFallsBackToPublic) {
    ServerSettings settings;
    settings.InitServerSettings();
    // The values -1 and 3 lie just outside the valid 0 to 2, and both must give the first profile.
    const std::pair<int, const char*> cases[] = {
        {-1, "Public"}, {0, "Public"}, {1, "Priv192"}, {2, "Prot194"}, {3, "Public"},
    };
    for (const auto& [selection, name] : cases) {
        EXPECT_EQ(settings.ProfileForSelection(selection).name, name) << selection;
        // The index function and the lookup must agree. Comparing names is enough, since the three
        // differ.
        EXPECT_EQ(settings.m_serverProfiles[ProfileIndexForSelection(selection)].name, name);
    }
}

}  // namespace
}  // namespace qamo
