#include "app/windows/ElidedText.h"

#include <vector>

namespace qamo {

namespace {

constexpr wchar_t kEllipsis[] = L"\u2026";

bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Marks drawn onto the character before them: a cut must not part them.
bool JoinsThePrevious(wchar_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
           c == 0x200D;
}

}  // namespace

std::wstring ElidedToWidth(const std::wstring& text, int width, const TextWidth& measure) {
    if (measure(text) <= width) return text;
    // The lengths a start of text may have; the longest that fits is found
    // by halving, as the width grows with the length.
    std::vector<std::size_t> cuts;
    for (std::size_t length = 1; length < text.size(); ++length)
        if (!IsLowSurrogate(text[length]) && !JoinsThePrevious(text[length])) cuts.push_back(length);
    std::size_t low = 0, high = cuts.size();  // cuts[0, low) fit
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (measure(text.substr(0, cuts[middle]) + kEllipsis) <= width)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == 0) return kEllipsis;
    std::wstring start = text.substr(0, cuts[low - 1]);
    // "Büro …" reads as a cut word; "Büro…" does not.
    while (!start.empty() && start.back() == L' ') start.pop_back();
    return start + kEllipsis;
}

}  // namespace qamo
