/*
 * Fills the tool's built-in settings and maps a combo box selection to one of the three profiles.
 * InitServerSettings must run before ProfileForSelection, which indexes the list it builds. The
 * help table is built separately from the same address constants and does not read the profiles.
 */
#include "scan/ServerSettings.h"

#include "scan/ServerAddresses.h"

namespace qamo {

void ServerSettings::InitServerSettings() {
    m_deviceServicePort = "60117";
    // The order must stay that of kProfileNames, because a selection is used directly as an index
    // into this list.
    m_serverProfiles = {
        {kProfileNames[0],
         {PUBLIC_VARNO_ADDRESS, "9553"},
         {PUBLIC_OSTRUM_ADDRESS, "9547"},
         {PUBLIC_DOWNLOAD_ADDRESS, "9554"}},
        {kProfileNames[1],
         {PRIV192_VARNO_ADDRESS, "9548"},
         {PRIV192_OSTRUM_ADDRESS, "9547"},
         {PRIV192_DOWNLOAD_ADDRESS, "9554"}},
        {kProfileNames[2],
         {PROT194_VARNO_ADDRESS, "9553"},
         {PROT194_OSTRUM_ADDRESS, "9547"},
         {PROT194_DOWNLOAD_ADDRESS, "9554"}},
    };
    m_serverTest = {};
    m_deviceMacPrefix = "02:3a:7d";
}

// Selections 1 and 2 pass through; -1, 0 and 3 all become 0, so the result is a valid index into
// three profiles.
int ProfileIndexForSelection(int selection) { return selection == 1 || selection == 2 ? selection : 0; }

const ServerProfile& ServerSettings::ProfileForSelection(int selection) const {
    // at() throws std::out_of_range on an empty list. The reference lasts only until
    // m_serverProfiles is next assigned.
    return m_serverProfiles.at(static_cast<std::size_t>(ProfileIndexForSelection(selection)));
}

// The ports are literals here as well, so a port changed in InitServerSettings must be changed
// here too.
std::vector<ServerInfoRow> HelpServerTable() {
    const std::string priv192Name = std::string(PRIV192_HOST) + " Test";
    return {
        {kProfileNames[0], PUBLIC_VARNO_HOST, PUBLIC_VARNO_ADDRESS, "9553", PUBLIC_OSTRUM_HOST,
         PUBLIC_OSTRUM_ADDRESS, "9547"},
        {kProfileNames[1], priv192Name, PRIV192_VARNO_ADDRESS, "9548", priv192Name, PRIV192_OSTRUM_ADDRESS,
         "9547"},
        {kProfileNames[2], PROT194_HOST, PROT194_VARNO_ADDRESS, "9553", PROT194_HOST, PROT194_OSTRUM_ADDRESS,
         "9547"},
        {"Prot178", std::string(PUBLIC_VARNO_HOST) + " Intern", PROT178_ADDRESS, "9553",
         std::string(PUBLIC_OSTRUM_HOST) + " Intern", PROT178_ADDRESS, "9547"},
    };
}

}  // namespace qamo
