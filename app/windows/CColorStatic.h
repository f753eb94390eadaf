// A centred static text with its own background and text colour: the colour
// legend of the help window. The dialog hands the control's WM_CTLCOLORSTATIC
// to CtlColor.
#pragma once

#include "app/windows/ColouredControl.h"

namespace qamo {

class CColorStatic : public ColouredControl {
public:
    CColorStatic() : ColouredControl(MakeRgb(255, 255, 255), MakeRgb(0, 0, 0)) {}

    void SetColors(Colorref background, Colorref text) { SetColours(background, text); }
};

}  // namespace qamo
