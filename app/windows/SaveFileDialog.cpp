#include "app/windows/SaveFileDialog.h"

#include "net/WideText.h"

#include <commdlg.h>

#include <algorithm>
#include <cwchar>

namespace qamo {

std::wstring SaveFilterText(const std::vector<MainView::SaveFormat>& formats) {
    std::wstring filter;
    for (const MainView::SaveFormat& format : formats) {
        filter += WideFromUtf8(format.label);
        filter += L'\0';
        filter += L"*." + WideFromUtf8(format.extension);
        filter += L'\0';
    }
    filter += L'\0';
    return filter;
}

std::optional<MainView::SaveTarget> AskSaveTargetWithDialog(
    HWND owner, const std::string& suggestedName, const std::vector<MainView::SaveFormat>& formats) {
    const std::wstring filter = SaveFilterText(formats);
    // Room for a long path; the suggested name is where the dialog starts.
    std::wstring path(32768, L'\0');
    const std::wstring suggested = WideFromUtf8(suggestedName);
    std::copy_n(suggested.begin(), std::min(suggested.size(), path.size() - 1), path.begin());
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    // A name typed without extension gets the chosen type's before the
    // dialog asks whether to replace an existing file.
    const std::wstring defaultExtension =
        formats.empty() ? std::wstring() : WideFromUtf8(formats.front().extension);
    if (!defaultExtension.empty()) dialog.lpstrDefExt = defaultExtension.c_str();
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.Flags =
        OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
    if (!::GetSaveFileNameW(&dialog)) return std::nullopt;
    path.resize(std::wcslen(path.c_str()));
    MainView::SaveTarget target;
    target.path = std::filesystem::path(path);
    // nFilterIndex counts from 1; 0 would be a custom filter, which is not offered.
    target.format = dialog.nFilterIndex > 0 ? dialog.nFilterIndex - 1 : 0;
    if (target.format >= formats.size()) target.format = 0;
    return target;
}

}  // namespace qamo
