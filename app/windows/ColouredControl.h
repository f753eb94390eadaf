// What the coloured controls of the Windows window share (CYellowEdit,
// CColorStatic): the control, its background and text colours, and the solid
// brush of the background. The dialog hands the control's WM_CTLCOLORSTATIC
// to CtlColor, which sets the colours on the control's device context and
// returns the brush (owned here, replaced when the colour changes).
#pragma once

#include "app/windows/SolidBrush.h"
#include "scan/Palette.h"

#include <windows.h>

namespace qamo {

class ColouredControl {
public:
    void Attach(HWND control) { m_hWnd = control; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    HBRUSH CtlColor(HDC dc);

protected:
    ColouredControl(Colorref background, Colorref text) : m_bkColor(background), m_textColor(text) {}
    ~ColouredControl() = default;

    // New colours; the control is redrawn with them.
    void SetColours(Colorref background, Colorref text);

private:
    HWND m_hWnd = nullptr;
    Colorref m_bkColor;
    Colorref m_textColor;
    SolidBrush m_bkBrush;
};

}  // namespace qamo
