// One GDI solid brush, deleted with its owner; replacing the colour replaces
// the brush (the old one is deleted only after the new one exists).
#pragma once

#include <windows.h>

namespace qamo {

class SolidBrush {
public:
    SolidBrush() = default;
    ~SolidBrush() { Reset(); }
    SolidBrush(const SolidBrush&) = delete;
    SolidBrush& operator=(const SolidBrush&) = delete;

    HBRUSH Get(COLORREF colour) {
        if (m_brush == nullptr || colour != m_colour) {
            HBRUSH brush = ::CreateSolidBrush(colour);
            if (brush == nullptr) return m_brush;  // keep the last one rather than none
            Reset();
            m_brush = brush;
            m_colour = colour;
        }
        return m_brush;
    }

private:
    void Reset() {
        if (m_brush) ::DeleteObject(m_brush);
        m_brush = nullptr;
    }

    HBRUSH m_brush = nullptr;
    COLORREF m_colour = 0;
};

}  // namespace qamo
