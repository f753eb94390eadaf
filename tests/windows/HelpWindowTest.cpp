// The Win32 help window opened on its own: every control of the template in
// its place, none covering another, and every text, the notes below the
// legend above all, inside its control with the dialog's font (Windows
// breaks a static text's lines itself, with its own font's widths).
#include "app/windows/CDLGHelp.h"
#include "layout/DialogTemplate.h"
#include "net/WideText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace qamo::test {
namespace {

std::wstring WideText(HWND control) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

RECT PlaceInDialog(HWND dialog, HWND control) {
    RECT rect{};
    ::GetWindowRect(control, &rect);  // a drop-down combo box: its closed height
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The size a static control's text takes when broken at the control's width.
SIZE TextExtent(HWND control) {
    RECT client{};
    ::GetClientRect(control, &client);
    const HDC dc = ::GetDC(control);
    // WM_GETFONT answers with the font's handle as an integer.
    const auto font = reinterpret_cast<HFONT>(  // NOLINT(performance-no-int-to-ptr)
        ::SendMessageW(control, WM_GETFONT, 0, 0));
    const HGDIOBJ previous = ::SelectObject(dc, font);
    const std::wstring text = WideText(control);
    RECT needed{0, 0, client.right, 0};
    ::DrawTextW(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    ::SelectObject(dc, previous);
    ::ReleaseDC(control, dc);
    return {needed.right, needed.bottom};
}

TEST(WindowsHelpWindow, NotesAndLegendFitTheirPlacesAndNothingOverlaps) {
    CDLGHelp help;
    bool shown = false;
    help.SetShownHook([&](HWND dialog) {
        shown = true;
        RECT client{};
        ::GetClientRect(dialog, &client);
        std::vector<std::pair<int, RECT>> places;
        for (const ControlTemplate& control : HelpDialogTemplate().controls) {
            SCOPED_TRACE("control " + std::to_string(control.id));
            const HWND found = ::GetDlgItem(dialog, control.id);
            ASSERT_NE(found, nullptr);
            const RECT place = PlaceInDialog(dialog, found);
            EXPECT_TRUE(place.left >= 0 && place.top >= 0 && place.right <= client.right &&
                        place.bottom <= client.bottom);
            // Places and sizes are converted one by one: neighbours that touch
            // in dialog units may share a pixel row.
            for (const auto& [otherId, other] : places) {
                RECT overlap{};
                EXPECT_FALSE(::IntersectRect(&overlap, &place, &other)) << "overlaps " << otherId;
            }
            places.emplace_back(control.id, RECT{place.left, place.top, place.right, place.bottom - 1});
            if (control.kind != ControlKind::Label && control.kind != ControlKind::WrappedLabel) continue;
            if (*control.text) {
                EXPECT_EQ(Utf8FromWide(WideText(found).c_str()), control.text);
            }
            const SIZE needed = TextExtent(found);
            EXPECT_LE(needed.cx, place.right - place.left);
            EXPECT_LE(needed.cy, place.bottom - place.top);
        }
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    help.DoModal(nullptr);
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace qamo::test
