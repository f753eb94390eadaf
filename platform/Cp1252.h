// Converts between the core's UTF-8 texts and Windows-1252 bytes, the code
// page of the protocol file.
#pragma once

#include <string>
#include <string_view>

namespace qamo {

// Each character becomes its Windows-1252 byte; a character the code page
// lacks becomes '?', and so does each ill-formed UTF-8 sequence (an invalid
// byte, a truncated or overlong sequence, a surrogate, a value past U+10FFFF).
std::string EncodeCp1252(std::string_view utf8);

// The other way, for showing a protocol file: each byte becomes its character
// in UTF-8; the five bytes the code page leaves unassigned become U+FFFD.
std::string DecodeCp1252(std::string_view bytes);

}  // namespace qamo
