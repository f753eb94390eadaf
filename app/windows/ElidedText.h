// Fitting a cell's text into its column: a text wider than the room is cut
// between two characters (never inside a surrogate pair, never before a
// combining mark) and ends in "…". The width of a text is measured by the
// caller (the list's font), so the rule itself is plain.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qamo {

using TextWidth = std::function<int(std::wstring_view text)>;

// text itself when it fits into width, else its longest start that fits
// with "…" appended, else "…" alone.
std::wstring ElidedToWidth(const std::wstring& text, int width, const TextWidth& measure);

}  // namespace qamo
