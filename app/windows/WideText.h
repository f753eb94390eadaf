// UTF-8 (the core's texts) to UTF-16 (the Windows API's texts) and back.
#pragma once

#include <string>
#include <string_view>

namespace qamo {

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace qamo
