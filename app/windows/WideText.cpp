/*
 * Converts in two calls, the first only measuring the length in UTF-16 units.
 */
#include "app/windows/WideText.h"

#include <windows.h>

namespace qamo {

std::wstring WideFromUtf8(std::string_view text) {
    // MultiByteToWideChar treats a length of 0 as an error.
    if (text.empty()) return {};
    const int length =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

}  // namespace qamo
