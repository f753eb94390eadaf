// What the help window shows: the colour legend of the result rows and the
// server settings of the chosen profile (its notes on the list and the search
// are fixed texts of the help template, layout/DialogTemplates.cpp). Both
// help windows call these when they are shown and when another profile is
// chosen.
#pragma once

#include "present/HelpView.h"
#include "scan/ServerSettings.h"

#include <vector>

namespace qamo {

class HelpRules {
public:
    HelpRules(HelpView& view, const Palette& palette);

    // Legend, profiles, and the first profile's row.
    void OnShowWindow();
    // The row of the profile now selected.
    void OnProfileSelected();

private:
    void ShowServerRow(const ServerInfoRow& row);

    HelpView& m_view;
    Palette m_palette;
    std::vector<ServerInfoRow> m_serverTable;
};

}  // namespace qamo
