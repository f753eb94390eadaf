// "Speichern unter…" as the system's file dialog: the formats as its filter
// list, the suggested name in the name field, a question before an existing
// file is overwritten. What to write is present/'s.
#pragma once

#include "present/MainView.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace qamo {

// The dialog's filter list: "label\0*.ext\0" per format, ended by one more \0.
std::wstring SaveFilterText(const std::vector<MainView::SaveFormat>& formats);

// Nothing when the user cancelled (or the dialog failed).
std::optional<MainView::SaveTarget> AskSaveTargetWithDialog(HWND owner, const std::string& suggestedName,
                                                            const std::vector<MainView::SaveFormat>& formats);

}  // namespace qamo
