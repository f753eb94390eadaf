/*
 * Derives the bold and small fonts from the dialog's font and deletes those two again.
 */
#include "app/windows/DialogFonts.h"

namespace qamo {

void DialogFonts::CreateFrom(HWND dialog) {
    Release();
    m_normal = reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
    LOGFONTW font{};
    // After Release both own fonts are null, so on this return Bold() and Small() fall back to the
    // normal font.
    if (!m_normal || !::GetObjectW(m_normal, sizeof font, &font)) return;
    LOGFONTW bold = font;
    bold.lfWeight = FW_BOLD;
    m_bold = ::CreateFontIndirectW(&bold);
    LOGFONTW small = font;
    small.lfWeight = FW_NORMAL;
    small.lfItalic = FALSE;
    small.lfUnderline = FALSE;
    // 90 % of the dialog font's height, truncated: 13 pixels become 11.
    small.lfHeight = static_cast<LONG>(font.lfHeight * 0.9);
    m_small = ::CreateFontIndirectW(&small);
}

void DialogFonts::Release() {
    if (m_bold) ::DeleteObject(m_bold);
    if (m_small) ::DeleteObject(m_small);
    // Nulled so that a later Release does not delete them twice.
    m_bold = m_small = nullptr;
}

}  // namespace qamo
