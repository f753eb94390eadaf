// The help window's rules over a fake help view: legend texts and colours,
// the profiles, and the row of the chosen profile.
#include "layout/ControlIds.h"
#include "present/HelpRules.h"
#include "scan/ServerAddresses.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qamo::test {
namespace {

using namespace ids;

// Stores what the rules set and lets a test choose the selection. The list calls ignore the
// control id, so this fake can stand for one combo box only.
struct FakeHelpView : HelpView {
    std::map<int, std::string> texts;
    std::map<int, std::pair<Colorref, Colorref>> colours;
    std::vector<std::string> profiles;
    int selection = -1;

    void SetText(int id, const std::string& text) override { texts[id] = text; }
    void SetLegendColours(int id, Colorref background, Colorref text) override {
        colours[id] = {background, text};
    }
    void SetChoices(int, const std::vector<std::string>& items) override {
        profiles = items;
        // Filling the list selects its first entry, as the rules then read back through
        // Selection(); before that it is -1, nothing chosen.
        selection = 0;
    }
    int Selection(int) const override { return selection; }
};

TEST(HelpRules, ShowTheLegendAndTheServersOfTheChosenProfile) {
    FakeHelpView view;
    const Palette palette;
    HelpRules rules(view, palette);
    // This one call has to fill the legend, the list and the server texts of the first profile;
    // the checks down to port 9553 rely on nothing else.
    rules.OnShowWindow();

    const std::tuple<int, const char*, Colorref> legend[] = {
        {kIdLegendFree, "Derzeit freie oder\r\nnicht erreibare IP", palette.ColourFree},
        {kIdLegendOccupied, "Derzeit besetzte IP", palette.ColourOccupied},
        {kIdLegendDevice, "Erreichbares Qamo Gerät\r\nOhne Kontrolldienst", palette.ColourDevice},
        {kIdLegendDeviceService, "Erreichbares Qamo Gerät\r\nMit Kontrolldienst",
         palette.ColourDeviceService},
    };
    for (const auto& [id, text, colour] : legend) {
        EXPECT_EQ(view.texts[id], text);
        // The pair is background first, then text colour: each legend field has its own background
        // but all share ColourLegendText.
        EXPECT_EQ(view.colours[id], std::make_pair(colour, palette.ColourLegendText)) << id;
    }
    EXPECT_EQ(view.profiles.front(), "Public");
    EXPECT_EQ(view.texts[kIdVarnoAddressText], PUBLIC_VARNO_ADDRESS);
    EXPECT_EQ(view.texts[kIdVarnoPortText], "9553");

    // Changing the fake's selection notifies nobody; the texts follow only when
    // OnProfileSelected() reads it.
    view.selection = 1;
    rules.OnProfileSelected();
    EXPECT_EQ(view.texts[kIdVarnoPortText], "9548");
    EXPECT_EQ(view.texts[kIdVarnoAddressText], PRIV192_VARNO_ADDRESS);

    // A selection outside the table changes nothing.
    view.selection = 7;
    // With index 7 the handler must neither read past the table nor clear the fields, so the port
    // of profile 1 stays.
    rules.OnProfileSelected();
    EXPECT_EQ(view.texts[kIdVarnoPortText], "9548");
}

}  // namespace
}  // namespace qamo::test
