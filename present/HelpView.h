// The primitives of the help window (F1) for its rules in HelpRules.h: texts
// and colours of the legend fields and the profile selector, by dialog id.
// Implemented by the Qt and the Win32 help window.
#pragma once

#include "scan/Palette.h"

#include <string>
#include <vector>

namespace qamo {

class HelpView {
public:
    virtual ~HelpView() = default;
    virtual void SetText(int id, const std::string& text) = 0;
    virtual void SetLegendColours(int id, Colorref background, Colorref text) = 0;
    // A combo box's items, the first one selected.
    virtual void SetChoices(int id, const std::vector<std::string>& items) = 0;
    virtual int Selection(int id) const = 0;
};

}  // namespace qamo
