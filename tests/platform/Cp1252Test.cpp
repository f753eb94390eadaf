// The Windows-1252 encoder of the protocol file and its decoder for the viewer.
#include "platform/Cp1252.h"

#include <gtest/gtest.h>

namespace qamo {
namespace {

TEST(EncodeCp1252, MapsLatin1AndTheWindowsExtrasAndReplacesTheRest) {
    struct Case {
        std::string utf8;
        std::string bytes;
    } const cases[] = {
        {"QAMO_IP\t\r\n", "QAMO_IP\t\r\n"},
        {"Geräte größer Übung",
         "Ger\xE4te gr\xF6\xDF"
         "er \xDC"
         "bung"},
        {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},  // U+00A0, U+00FF
        {"€ „x“ – Š™ Ÿ", "\x80 \x84x\x93 \x96 \x8A\x99 \x9F"},
        {"\xC2\x81", "?"},  // C1 control: not in the code page
        {"日本", "??"},
        {"\xF0\x9F\x98\x80!", "?!"},  // emoji
        {"a\xFF"
         "b",
         "a?b"},  // never a UTF-8 byte
        {"a\x80"
         "b",
         "a?b"},          // stray continuation byte
        {"a\xC3", "a?"},  // cut short at the end
        {"a\xE2\x82"
         "b",
         "a?b"},                    // cut short before 'b'
        {"\xC0\xAF", "??"},         // overlong lead byte
        {"\xE0\x80\xAF", "?"},      // overlong three-byte form
        {"\xED\xA0\x80", "?"},      // surrogate
        {"\xF4\x90\x80\x80", "?"},  // above U+10FFFF
    };
    for (const Case& c : cases) EXPECT_EQ(EncodeCp1252(c.utf8), c.bytes) << c.utf8;
}

TEST(DecodeCp1252, GivesBackEveryCharacterTheEncoderWrites) {
    const std::string text = "QAMO_IP Protokoll\t\r\nGeräte größer Übung € „x“ – Š™ Ÿ ÿ";
    EXPECT_EQ(DecodeCp1252(EncodeCp1252(text)), text);
    EXPECT_EQ(DecodeCp1252("\x81\x8D"), "\xEF\xBF\xBD\xEF\xBF\xBD") << "unassigned bytes";
}

}  // namespace
}  // namespace qamo
