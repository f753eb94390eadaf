// Windows only: the UTF-16 texts of the wide system calls as the UTF-8 the
// rest of the tool works in. The probes use it for names; qamo-ip.exe for
// its arguments.
#pragma once

#include <string>

namespace qamo {

// Empty for a null or empty text.
std::string Utf8FromWide(const wchar_t* text);

}  // namespace qamo
