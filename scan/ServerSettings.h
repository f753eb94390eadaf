// The built-in settings of the tool: the three server profiles the server
// test checks, the control-service port of the maker's devices, their MAC
// prefix, and the outcome of the last server test (read by the protocol).
// The main window holds one ServerSettings; InitServerSettings fills it.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace qamo {

struct ServiceEndpoint {
    std::string address;
    std::string port;
};

struct ServerProfile {
    std::string name;
    ServiceEndpoint varno;
    ServiceEndpoint ostrum;
    ServiceEndpoint download;
};

struct ServerTestResult {
    bool varnoReachable = false;
    bool varnoPortOpen = false;
    bool ostrumReachable = false;
    bool ostrumPortOpen = false;
};

// One row of the help window's server table ("Prot178" exists only there).
struct ServerInfoRow {
    std::string profileName;
    std::string varnoName, varnoAddress, varnoPort;
    std::string ostrumName, ostrumAddress, ostrumPort;
};

struct ServerSettings {
    std::string m_deviceServicePort;
    std::vector<ServerProfile> m_serverProfiles;
    ServerTestResult m_serverTest;
    std::string m_deviceMacPrefix;

    // Sets the built-in values, in this order: the device port, the three
    // profiles, a cleared test result, the MAC prefix.
    void InitServerSettings();

    // Profile for a selection of the profile combo box: 1 "Priv192",
    // 2 "Prot194", anything else (0, or -1 for no selection) "Public".
    const ServerProfile& ProfileForSelection(int selection) const;
};

// The profile names, in the order of the profiles and of the combo box.
inline constexpr std::array<const char*, 3> kProfileNames = {"Public", "Priv192", "Prot194"};

// Index into the three profiles for a combo box selection (see above).
int ProfileIndexForSelection(int selection);

// The four rows of the help window's server table.
std::vector<ServerInfoRow> HelpServerTable();

}  // namespace qamo
