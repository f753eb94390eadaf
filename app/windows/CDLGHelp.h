// The help window (F1), built from help template 9: the colour legend of the
// result rows, the server settings of the chosen profile, and the template's
// notes on the list and the search. Modal; closed by "Schließen", Enter or
// Esc.
#pragma once

#include "app/windows/CColorStatic.h"
#include "present/HelpRules.h"
#include "present/HelpView.h"
#include "scan/Palette.h"

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CDLGHelp : private qamo::HelpView {
public:
    CDLGHelp();

    const qamo::Palette& GetPalette() const { return m_palette; }
    INT_PTR DoModal(HWND parent);

    // Test hook: called with the window once it is filled and shown, inside
    // its modal loop.
    void SetShownHook(std::function<void(HWND)> hook) { m_shownHook = std::move(hook); }

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog();

    // The help view primitives (present/HelpView.h).
    void SetText(int id, const std::string& text) override;
    void SetLegendColours(int id, qamo::Colorref background, qamo::Colorref text) override;
    void SetChoices(int id, const std::vector<std::string>& items) override;
    int Selection(int id) const override;

    qamo::Palette m_palette;
    std::unique_ptr<qamo::HelpRules> m_rules;  // while the window is open
    std::array<qamo::CColorStatic, 4> m_legend;
    HWND m_hWnd = nullptr;
    std::function<void(HWND)> m_shownHook;
};
