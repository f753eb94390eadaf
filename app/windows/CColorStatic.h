// A centred static text with its own background and text colour: the colour
// legend of the help window. The dialog hands the control's WM_CTLCOLORSTATIC
// to CtlColor.
#pragma once

#include "app/windows/SolidBrush.h"
#include "scan/Palette.h"

#include <windows.h>

namespace qamo {

class CColorStatic {
public:
    void Attach(HWND control) { m_hWnd = control; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    void SetColors(Colorref background, Colorref text);
    HBRUSH CtlColor(HDC dc);

    Colorref m_bkColor = MakeRgb(255, 255, 255);
    Colorref m_textColor = MakeRgb(0, 0, 0);

private:
    HWND m_hWnd = nullptr;
    SolidBrush m_bkBrush;
};

}  // namespace qamo
