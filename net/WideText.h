// Windows only: both directions between the UTF-16 texts of the wide system
// calls and the UTF-8 the rest of the tool works in. The probes use it for
// names, qamo-ip.exe for its arguments and the Windows window for every text
// it shows or reads.
#pragma once

#include <string>
#include <string_view>

namespace qamo {

// Empty for a null or empty text.
std::string Utf8FromWide(const wchar_t* text);

std::wstring WideFromUtf8(std::string_view text);

}  // namespace qamo
