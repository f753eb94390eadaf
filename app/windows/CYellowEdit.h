// A read-only edit field with a background colour of its own: the main
// window's three server-test result fields. The dialog hands the field's
// WM_CTLCOLORSTATIC to CtlColor.
#pragma once

#include "app/windows/ColouredControl.h"

#include <string>

namespace qamo {

class CYellowEdit : public ColouredControl {
public:
    CYellowEdit() : ColouredControl(MakeRgb(255, 255, 0), MakeRgb(0, 0, 0)) {}

    // New background colour; text back to black; the field is redrawn.
    void SetBkColor(Colorref colour) { SetColours(colour, MakeRgb(0, 0, 0)); }
    void SetWindowText(const std::string& utf8);
};

}  // namespace qamo
