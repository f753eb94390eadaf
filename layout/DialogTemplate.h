// Dialog templates as tables: every control with its id, kind, text and place
// in dialog units, in template order (which is also the tab order). The
// Qt window (app/DialogBuilder.h) and the Windows window (app/windows/)
// build their dialogs from these tables; no toolkit is needed to read them.
#pragma once

#include <vector>

namespace qamo {

enum class ControlKind {
    PushButton,
    Label,         // static text, left-aligned
    WrappedLabel,  // static text, left-aligned, broken into lines at its width
    Edit,          // single-line edit
    ReadOnlyEdit,
    DigitsEdit,      // accepts digits only
    ColouredEdit,    // CYellowEdit, read-only
    ColourStatic,    // CColorStatic, centred
    EtchedLine,      // separator; vertical when taller than wide
    ComboDropDown,   // drop-down combo box with an edit field
    ListView,        // plain report-style list view
    ColourListView,  // CListCtrlEx
    IpAddress,       // CIPAddressCtrl
    CheckBox,
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text;  // UTF-8
    int x, y, width, height;
    bool hidden = false;
};

struct DialogTemplate {
    int id;
    const char* caption;
    int width, height;
    const char* fontFace;  // the face the template names
    int pointSize;
    std::vector<ControlTemplate> controls;
};

// Main window, template 102.
const DialogTemplate& MainDialogTemplate();
// Help window, resource 9.
const DialogTemplate& HelpDialogTemplate();

}  // namespace qamo
