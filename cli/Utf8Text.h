// Cutting a stream of UTF-8 bytes into pieces that end on a character
// boundary: the Windows console is handed whole characters only, however
// the texts arrive.
#pragma once

#include <cstddef>
#include <string_view>

namespace qamo {

// Length of the longest prefix of bytes that does not end inside a
// character: an incomplete sequence at the end (at most three bytes that a
// later write may complete) is left out. Bytes that are no UTF-8 at all do
// not hold anything back.
std::size_t CompleteUtf8Prefix(std::string_view bytes);

}  // namespace qamo
