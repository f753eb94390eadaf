// The console on Windows gets whole characters only: a write that ends inside
// a multi-byte character keeps its start back for the next one.
#include "cli/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

namespace qamo {
namespace {

TEST(Utf8TextTest, CompletePrefixEndsOnACharacterBoundary) {
    const struct {
        std::string bytes;
        std::size_t complete;
    } cases[] = {
        {"", 0},
        {"Teste IP\n", 9},
        {"w\xC3\xA4re", 5},        // "wäre": complete
        {"w\xC3", 1},              // ä cut after its lead byte
        {"\xE2\x82", 0},           // € cut after two of three bytes
        {"a\xE2\x82\xAC", 4},      // € complete
        {"a\xF0\x9F\x98", 1},      // four-byte character cut after three
        {"a\xF0\x9F\x98\x80", 5},  // and complete
        {"a\x80", 2},              // a stray continuation byte holds nothing back
        {"a\xFF", 2},              // nor does a byte that is no UTF-8
        {"\x80\x80\x80\x80", 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompleteUtf8Prefix(c.bytes), c.complete) << testing::PrintToString(c.bytes);
    }
}

}  // namespace
}  // namespace qamo
