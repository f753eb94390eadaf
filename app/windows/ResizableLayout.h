// A dialog whose frame may be made larger than its template: the controls go
// where a rule puts them (layout/ResizeRules.h, given the places and the
// size the dialog had when it was captured), and the captured size is the
// smallest the dialog can be made.
#pragma once

#include "layout/ResizeRules.h"

#include <windows.h>

#include <functional>
#include <vector>

namespace qamo {

// Gives window a frame that can be dragged, keeping its client area as it is.
void AddSizingFrame(HWND window);

class ResizableLayout {
public:
    // The place of control id for a client area extraWidth and extraHeight
    // larger (both >= 0) than the captured one.
    using Rule = std::function<ControlRect(int id, ControlRect captured, int extraWidth, int extraHeight)>;

    explicit ResizableLayout(Rule rule) : m_rule(std::move(rule)) {}

    // Takes the places of the dialog's controls and its size as they are now.
    void Capture(HWND dialog);
    // WM_SIZE: moves the controls for the dialog's client size now.
    void Apply() const;
    // WM_GETMINMAXINFO: no smaller than captured.
    void LimitTrackSize(MINMAXINFO& limits) const;

private:
    struct Placed {
        HWND control;
        int id;
        ControlRect rect;  // client pixels when captured
    };

    Rule m_rule;
    HWND m_dialog = nullptr;
    SIZE m_client{};
    SIZE m_frame{};
    std::vector<Placed> m_controls;
};

}  // namespace qamo
