// The main window's own fonts, made from the dialog font: normal, bold (the
// status line) and small (90 % of its height, the address fields). Deleted
// with their owner.
#pragma once

#include <windows.h>

namespace qamo {

class DialogFonts {
public:
    DialogFonts() = default;
    ~DialogFonts() { Release(); }
    DialogFonts(const DialogFonts&) = delete;
    DialogFonts& operator=(const DialogFonts&) = delete;

    // (Re)creates the fonts from the font of dialog.
    void CreateFrom(HWND dialog);

    HFONT Normal() const { return m_normal; }
    HFONT Bold() const { return m_bold ? m_bold : m_normal; }
    HFONT Small() const { return m_small ? m_small : m_normal; }

private:
    void Release();

    HFONT m_normal = nullptr;  // the dialog's, not owned
    HFONT m_bold = nullptr;
    HFONT m_small = nullptr;
};

}  // namespace qamo
