#include "app/windows/CYellowEdit.h"

#include "app/windows/WideText.h"

namespace qamo {

void CYellowEdit::SetBkColor(Colorref colour) {
    m_bkColor = colour;
    m_textColor = MakeRgb(0, 0, 0);
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CYellowEdit::SetWindowText(const std::string& utf8) {
    if (m_hWnd) ::SetWindowTextW(m_hWnd, WideFromUtf8(utf8).c_str());
}

HBRUSH CYellowEdit::CtlColor(HDC dc) {
    ::SetTextColor(dc, m_textColor);
    ::SetBkColor(dc, m_bkColor);
    return m_bkBrush.Get(m_bkColor);
}

}  // namespace qamo
