/*
 * Runs one table of texts through two readers: ReadLeadingDecimal, which takes the number at the
 * start of a text, and ProbePortFromText, which gives a usable port or 0.
 */
#include "net/PortText.h"

#include <gtest/gtest.h>

#include <climits>

namespace qamo {
namespace {

struct PortCase {
    const char* text;
    int leadingDecimal;
    int probePort;  // 0: TestTcpPort gives up without a socket
};

// Blanks may stand before the sign but not after it, and numbers too large for int stop at its
// limits instead of wrapping: 2147483648 reads as INT_MAX, which is no usable port.
const PortCase kPortCases[] = {
    {"60117", 60117, 60117},
    {"60117x", 60117, 60117},
    {"  \t60117", 60117, 60117},
    {"+80", 80, 80},
    {"-80", -80, 0},
    {"1", 1, 1},
    {"65500", 65500, 65500},
    {"65501", 65501, 0},
    {"65535", 65535, 0},
    {"0", 0, 0},
    {"abc", 0, 0},
    {"", 0, 0},
    {"x60117", 0, 0},
    {"- 80", 0, 0},
    {"6 0117", 6, 6},
    {"0009553", 9553, 9553},
    {"99999999999999999999", INT_MAX, 0},
    {"-99999999999999999999", INT_MIN, 0},
    {"2147483648", INT_MAX, 0},  // beyond int but not beyond long
    {"-2147483649", INT_MIN, 0},
    {"0x50", 0, 0},  // decimal only
};

TEST(PortText, ReadsLikeAtoiAndAcceptsOnly1To65500) {
    for (const PortCase& c : kPortCases) {
        SCOPED_TRACE(std::string("port text \"") + c.text + "\"");
        EXPECT_EQ(ReadLeadingDecimal(c.text), c.leadingDecimal);
        EXPECT_EQ(ProbePortFromText(c.text), c.probePort);
    }
}

}  // namespace
}  // namespace qamo
