/*
 * Converts UTF-8 to UTF-16 and sets the control's text; before Attach nothing happens.
 */
#include "app/windows/CYellowEdit.h"

#include "net/WideText.h"

namespace qamo {

void CYellowEdit::SetWindowText(const std::string& utf8) {
    if (GetSafeHwnd()) ::SetWindowTextW(GetSafeHwnd(), WideFromUtf8(utf8).c_str());
}

}  // namespace qamo
