// The two readings of an address text and the conversions of the address
// value type: the standard form (the command line, the probes) and the
// windows' lax form, as tables.
#include "net/Ipv4Address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace qamo {
namespace {

// Strict form: exactly four decimal numbers from 0 to 255 with single dots between them, and no
// sign, blank or leading zero. A lone 0 is fine, but "01" and "0004" are refused although their
// values would fit.
TEST(Ipv4AddressTest, ParseTakesOnlyFourPlainOctets) {
    struct Case {
        std::string_view text;
        std::optional<Ipv4Address::Bytes> bytes;
    };
    const Case cases[] = {
        {"192.168.1.5", Ipv4Address::Bytes{192, 168, 1, 5}},
        {"0.0.0.0", Ipv4Address::Bytes{0, 0, 0, 0}},
        {"255.255.255.255", Ipv4Address::Bytes{255, 255, 255, 255}},
        {"10.20.30.40", Ipv4Address::Bytes{10, 20, 30, 40}},
        {"256.1.1.1", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1.2.3.", std::nullopt},
        {".1.2.3", std::nullopt},
        {"1..2.3", std::nullopt},
        {"1.2.3.4 ", std::nullopt},
        {" 1.2.3.4", std::nullopt},
        {"+1.2.3.4", std::nullopt},
        {"-1.2.3.4", std::nullopt},
        {"1.2.3.4a", std::nullopt},
        {"01.2.3.4", std::nullopt},
        {"1.2.3.0004", std::nullopt},
        {"", std::nullopt},
        {"1.2.3.999", std::nullopt},
        {"a.b.c.d", std::nullopt},
        {"0x1.2.3.4", std::nullopt},
        {"16909060", std::nullopt},  // what inet_addr would read as 1.2.3.4
        // A NUL inside the text does not end it early.
        {std::string_view("1.2.3.4\0"
                          "9",
                          9),
         std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Ipv4Address> parsed = Ipv4Address::Parse(c.text);
        // Stops the test on a mismatch, so that c.bytes is dereferenced only where the row has a
        // value.
        ASSERT_EQ(parsed.has_value(), c.bytes.has_value()) << "text '" << c.text << "'";
        if (parsed) {
            EXPECT_EQ(parsed->ToBytes(), *c.bytes) << "text '" << c.text << "'";
        }
    }
}

// Lax form: each segment yields the number it starts with, or 0 if there is none. Four segments
// are required and further ones are ignored.
TEST(Ipv4AddressTest, ParseLaxReadsLeadingNumbersWithoutRangeLimit) {
    struct Case {
        std::string_view text;
        std::optional<Octets> octets;
    };
    // In " 10.+2.-3.4x" the blank and the plus are skipped, the minus is kept and the x ends the
    // number, which gives 10, 2, -3, 4. An empty segment counts as 0 when a dot follows it, so
    // "...." has four segments and "..." only three.
    const Case cases[] = {
        {"192.168.5.77", Octets{192, 168, 5, 77}},
        {"300.1.1.1", Octets{300, 1, 1, 1}},
        {" 10.+2.-3.4x", Octets{10, 2, -3, 4}},
        {"a.b.c.d", Octets{0, 0, 0, 0}},
        {"1.2.3.4.5", Octets{1, 2, 3, 4}},
        {"1..3.4", Octets{1, 0, 3, 4}},
        {"....", Octets{0, 0, 0, 0}},
        {"1.2.3.4.", Octets{1, 2, 3, 4}},
        {"000.010.1.1", Octets{0, 10, 1, 1}},                // decimal, never octal
        {"99999999999.1.1.1", Octets{2147483647, 1, 1, 1}},  // saturates
        {"10.0.1", std::nullopt},
        {"1.2.3.", std::nullopt},  // a trailing empty segment does not count
        {"...", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ipv4Address::ParseLax(c.text), c.octets) << "text '" << c.text << "'";
}

TEST(Ipv4AddressTest, OctetsBecomeAnAddressOnlyInRange) {
    EXPECT_EQ(Ipv4Address::FromOctets({10, 0, 0, 255})->ToText(), "10.0.0.255");
    // ParseLax can return such values, so the range check has to happen here, at both ends.
    for (const Octets& octets : {Octets{256, 0, 0, 1}, Octets{1, -1, 0, 1}, Octets{1, 2, 3, 300}})
        EXPECT_FALSE(Ipv4Address::FromOctets(octets)) << octets[0] << "." << octets[1] << "." << octets[3];
}

TEST(Ipv4AddressTest, ConversionsKeepTheWrittenOrder) {
    const Ipv4Address address = *Ipv4Address::Parse("192.168.1.2");
    // 192, 168, 1, 2 are 0xC0, 0xA8, 0x01, 0x02, with the first octet in the highest byte.
    EXPECT_EQ(address.ToHostOrder(), 0xC0A80102U);
    EXPECT_EQ(Ipv4Address::FromHostOrder(0xC0A80102U), address);
    // A round trip would also pass if both directions swapped the bytes wrongly in the same way,
    // so the memory layout is checked separately below.
    EXPECT_EQ(Ipv4Address::FromNetworkOrder(address.ToNetworkOrder()), address);
    // Network order: the bytes lie in memory as written.
    const std::uint32_t network = address.ToNetworkOrder();
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&network)[0], 192);
    EXPECT_EQ(address.ToOctets(), (Octets{192, 168, 1, 2}));
    EXPECT_EQ(address.ToText(), "192.168.1.2");
    EXPECT_EQ(Ipv4Address().ToText(), "0.0.0.0");
    // The third octet decides although 9 is greater than 0 in the last: 0x0A000009 is below
    // 0x0A000100. Comparing network-order integers on a little-endian machine would give the
    // opposite result.
    EXPECT_LT(*Ipv4Address::Parse("10.0.0.9"), *Ipv4Address::Parse("10.0.1.0"));
}

}  // namespace
}  // namespace qamo
