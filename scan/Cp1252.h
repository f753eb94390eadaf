// Converts the core's UTF-8 texts into Windows-1252 bytes, the code page of
// the protocol file.
#pragma once

#include <string>
#include <string_view>

namespace qamo {

// Each character becomes its Windows-1252 byte; a character the code page
// lacks becomes '?', and so does each ill-formed UTF-8 sequence (an invalid
// byte, a truncated or overlong sequence, a surrogate, a value past U+10FFFF).
std::string EncodeCp1252(std::string_view utf8);

}  // namespace qamo
