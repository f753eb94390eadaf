// The answer of a self-painting control to "what do you paint with": text
// colour, background colour and the background brush the control owns.
// Returned by CYellowEdit::CtlColor and CColorStatic::CtlColor.
#pragma once

#include "scan/Palette.h"

#include <QBrush>

namespace qamo {

struct CtlColors {
    Colorref text = 0;
    Colorref background = 0;
    QBrush brush;
};

}  // namespace qamo
