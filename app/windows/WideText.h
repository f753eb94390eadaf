// UTF-8 (the core's texts) to UTF-16 (the Windows API's texts); the way back
// is net/WideText.h.
#pragma once

#include "net/WideText.h"

#include <string>
#include <string_view>

namespace qamo {

std::wstring WideFromUtf8(std::string_view text);

}  // namespace qamo
