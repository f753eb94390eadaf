// Turns a dialog table (layout/DialogTemplate.h) into an in-memory extended
// dialog template (DLGTEMPLATEEX with its DLGITEMTEMPLATEEX items), which
// CreateDialogIndirectParamW and DialogBoxIndirectParamW take as they would a
// template from the resources. The controls keep the table's ids, order
// (and so the tab order), texts and places in dialog units.
#pragma once

#include "layout/DialogTemplate.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace qamo {

// The window class and style bits a control kind becomes.
struct Win32ControlClass {
    const wchar_t* className;
    DWORD style;  // without WS_CHILD / WS_VISIBLE
};
Win32ControlClass ControlClassFor(const ControlTemplate& control);

class DialogTemplateMemory {
public:
    // dialogStyle: the frame of the window (caption, system menu, ...);
    // DS_SETFONT is added for the table's font.
    DialogTemplateMemory(const DialogTemplate& dialog, DWORD dialogStyle);

    LPCDLGTEMPLATEW Get() const { return reinterpret_cast<LPCDLGTEMPLATEW>(m_words.data()); }

private:
    void Word(std::uint16_t value) { m_words.push_back(value); }
    void Dword(std::uint32_t value);
    void Text(const char* utf8);
    void AlignToDword();

    std::vector<std::uint16_t> m_words;  // WORD-aligned storage, as the format needs
};

}  // namespace qamo
