// A read-only edit field with a background colour of its own: the main
// window's three server-test result fields. The dialog hands the field's
// WM_CTLCOLORSTATIC to CtlColor, which sets the colours on the field's device
// context and returns the solid brush of the background.
#pragma once

#include "app/windows/SolidBrush.h"
#include "scan/Palette.h"

#include <windows.h>

#include <string>

namespace qamo {

class CYellowEdit {
public:
    void Attach(HWND edit) { m_hWnd = edit; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // New background colour; text back to black; the field is redrawn.
    void SetBkColor(Colorref colour);
    void SetWindowText(const std::string& utf8);
    HBRUSH CtlColor(HDC dc);

    Colorref m_textColor = MakeRgb(0, 0, 0);
    Colorref m_bkColor = MakeRgb(255, 255, 0);

private:
    HWND m_hWnd = nullptr;
    SolidBrush m_bkBrush;
};

}  // namespace qamo
