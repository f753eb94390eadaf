/*
 * Writes the dialog table as a run of 16-bit words in the order the extended template format
 * fixes: header, caption, font, then one item per control. The constructor does all of it, and
 * every helper appends to m_words, so the order of the calls is the layout. ControlClassFor
 * supplies the window class and style of each item.
 */
#include "app/windows/DialogTemplateMemory.h"

#include "net/WideText.h"

#include <commctrl.h>

namespace qamo {

Win32ControlClass ControlClassFor(const ControlTemplate& control) {
    switch (control.kind) {
    case ControlKind::PushButton:
        return {L"Button", BS_PUSHBUTTON | WS_TABSTOP};
    case ControlKind::Label:
        return {L"Static", SS_LEFT};
    case ControlKind::WrappedLabel:
        // SS_LEFT breaks the lines at the control's width.
        return {L"Static", SS_LEFT | SS_NOPREFIX};
    case ControlKind::Edit:
        return {L"Edit", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP};
    case ControlKind::ReadOnlyEdit:
    case ControlKind::ColouredEdit:
        return {L"Edit", ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_TABSTOP};
    case ControlKind::DigitsEdit:
        return {L"Edit", ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP};
    case ControlKind::ColourStatic:
        return {L"Static", SS_CENTER | SS_NOPREFIX};
    case ControlKind::EtchedLine:
        // Taller than wide gives a vertical line: 2 by 100 units is vertical, 100 by 2 horizontal.
        // Equal sides give a horizontal one.
        return {L"Static",
                static_cast<DWORD>(control.height > control.width ? SS_ETCHEDVERT : SS_ETCHEDHORZ)};
    case ControlKind::ComboDropDown:
        return {L"ComboBox", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP};
    case ControlKind::ListView:
    case ControlKind::ColourListView:
        return {WC_LISTVIEWW, LVS_REPORT | WS_BORDER | WS_TABSTOP};
    case ControlKind::IpAddress:
        return {WC_IPADDRESSW, WS_TABSTOP};
    case ControlKind::CheckBox:
        return {L"Button", BS_AUTOCHECKBOX | WS_TABSTOP};
    }
    // A kind that no case names becomes a plain label.
    return {L"Static", SS_LEFT};
}

DialogTemplateMemory::DialogTemplateMemory(const DialogTemplate& dialog, DWORD dialogStyle) {
    Word(1);       // dlgVer
    Word(0xFFFF);  // signature: extended template
    Dword(0);      // helpID
    Dword(0);      // exStyle
    // DS_SETFONT says that size, weight, italic, character set and face follow the caption;
    // without it they would be read as the start of the items.
    Dword(dialogStyle | DS_SETFONT);
    // Must equal the number of items written by the loop below.
    Word(static_cast<std::uint16_t>(dialog.controls.size()));
    // This word and the next are the dialog's x and y.
    Word(0);
    Word(0);
    Word(static_cast<std::uint16_t>(dialog.width));
    Word(static_cast<std::uint16_t>(dialog.height));
    Word(0);  // no menu
    Word(0);  // the predefined dialog class
    Text(dialog.caption);
    Word(static_cast<std::uint16_t>(dialog.pointSize));
    Word(FW_NORMAL);
    Word(DEFAULT_CHARSET << 8);  // italic (low byte) 0, character set (high byte)
    Text(dialog.fontFace);

    for (const ControlTemplate& control : dialog.controls) {
        // Each item must start on a DWORD boundary, and the texts before it can end on an odd
        // word.
        AlignToDword();
        const Win32ControlClass kind = ControlClassFor(control);
        Dword(0);  // helpID
        Dword(0);  // exStyle
        Dword(WS_CHILD | (control.hidden ? 0u : WS_VISIBLE) | kind.style);
        Word(static_cast<std::uint16_t>(control.x));
        Word(static_cast<std::uint16_t>(control.y));
        Word(static_cast<std::uint16_t>(control.width));
        Word(static_cast<std::uint16_t>(control.height));
        Dword(static_cast<std::uint32_t>(control.id));
        // The class goes in as a null-terminated name; a first word of 0xFFFF would announce a
        // class number instead.
        for (const wchar_t* c = kind.className; *c; ++c) Word(static_cast<std::uint16_t>(*c));
        Word(0);
        Text(control.text);
        Word(0);  // no creation data
    }
}

void DialogTemplateMemory::Dword(std::uint32_t value) {
    // Low word first, as a DWORD lies in memory: 0x00010002 becomes 0x0002, 0x0001.
    Word(static_cast<std::uint16_t>(value & 0xFFFFu));
    Word(static_cast<std::uint16_t>(value >> 16));
}

void DialogTemplateMemory::Text(const char* utf8) {
    // A null text is written as an empty one, just the terminator.
    for (wchar_t c : WideFromUtf8(utf8 ? utf8 : "")) Word(static_cast<std::uint16_t>(c));
    Word(0);
}

void DialogTemplateMemory::AlignToDword() {
    // Counted from the start of m_words: 7 words are padded to 8, 8 stay 8.
    if (m_words.size() % 2 != 0) Word(0);
}

}  // namespace qamo
