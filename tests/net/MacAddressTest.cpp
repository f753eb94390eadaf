/*
 * Pins the text form of a hardware address: six bytes in array order, each as two upper-case hex
 * digits, joined by colons.
 */
#include "net/MacAddress.h"

#include <gtest/gtest.h>

namespace qamo {
namespace {

TEST(MacAddress, SixUpperCasePairsFirstByteFirst) {
    const unsigned char example[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    const unsigned char device[6] = {0x02, 0x3a, 0x7d, 0x00, 0x00, 0x30};
    const unsigned char allOnes[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // Zero bytes must still give two digits each, not one.
    const unsigned char zero[6] = {};
    EXPECT_EQ(FormatMacAddress(example), "00:1A:2B:3C:4D:5E");
    EXPECT_EQ(FormatMacAddress(device), "02:3A:7D:00:00:30");
    EXPECT_EQ(FormatMacAddress(allOnes), "FF:FF:FF:FF:FF:FF");
    EXPECT_EQ(FormatMacAddress(zero), "00:00:00:00:00:00");
}

}  // namespace
}  // namespace qamo
