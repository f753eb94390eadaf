// The shared text routines: splitting, dotted address parsing, scan range.
#include "scan/AddressText.h"
#include "scan/HostRecord.h"

#include <gtest/gtest.h>

#include <climits>

namespace qamo {
namespace {

// One row of the SplitString table. The segments are the whole expected list, so their number is
// also the expected return value.
struct SplitCase {
    const char* text;
    const char* separator;
    std::vector<std::string> segments;
};

TEST(SplitString, KeepsInnerEmptySegmentsAndDropsTrailingOne) {
    const SplitCase cases[] = {
        {"a|b", "|", {"a", "b"}},
        {"a||b", "|", {"a", "", "b"}},
        {"|a", "|", {"", "a"}},
        {"a|", "|", {"a"}},
        {"", "|", {}},
        {"abc", "|", {"abc"}},
        {"|", "|", {""}},
        {"192.168.5.77", ".", {"192", "168", "5", "77"}},
        {"10.0.1", ".", {"10", "0", "1"}},
        {"a<>b<>", "<>", {"a", "b"}},
    };
    for (const SplitCase& c : cases) {
        // The vector starts with an old entry, so a routine that appended instead of replacing
        // would fail, also for the empty text, which must leave no segments at all.
        std::vector<std::string> segments{"left over"};
        const std::size_t count = SplitString(c.text, c.separator, segments);
        EXPECT_EQ(segments, c.segments) << "text '" << c.text << "'";
        EXPECT_EQ(count, c.segments.size()) << "text '" << c.text << "'";
    }
}

// No range check takes place here: 300 and -1 are written as given, so a caller that needs a valid
// address must check the octets itself.
TEST(FormatIPv4, WritesSignedDecimalWithoutLeadingZeros) {
    EXPECT_EQ(FormatIPv4(192, 168, 1, 5), "192.168.1.5");
    EXPECT_EQ(FormatIPv4(10, 0, 0, 300), "10.0.0.300");
    EXPECT_EQ(FormatIPv4(-1, 0, 7, 9), "-1.0.7.9");
}

// Text without leading digits gives 0, the same as a real "0", and a number too large for int
// stops at INT_MAX.
TEST(LeadingNumber, BehavesLikeAtoi) {
    EXPECT_EQ(LeadingNumber("5"), 5);
    EXPECT_EQ(LeadingNumber("  12abc"), 12);
    EXPECT_EQ(LeadingNumber("abc"), 0);
    EXPECT_EQ(LeadingNumber(""), 0);
    EXPECT_EQ(LeadingNumber("-3"), -3);
    EXPECT_EQ(LeadingNumber("99999999999999"), INT_MAX);
}

// Letters read as 0 and a fifth segment is ignored, so only too few segments make the call fail.
TEST(DeriveScanRange, GivesFirstAndLastHostOfTheSlash24) {
    struct Case {
        const char* address;
        bool ok;
        const char* first;
        const char* last;
    } const cases[] = {
        {"192.168.5.77", true, "192.168.5.1", "192.168.5.254"},
        {"1.2.3.4.5", true, "1.2.3.1", "1.2.3.254"},
        {"a.b.c.d", true, "0.0.0.1", "0.0.0.254"},
        {"10.0.1", false, "000.000.000.000", "000.000.000.000"},
        {"", false, "000.000.000.000", "000.000.000.000"},
    };
    for (const Case& c : cases) {
        // Both outputs start as "old" because a failed call must overwrite them too, with the
        // all-zero text.
        std::string first = "old", last = "old";
        EXPECT_EQ(DeriveScanRange(c.address, first, last), c.ok) << c.address;
        EXPECT_EQ(first, c.first) << c.address;
        EXPECT_EQ(last, c.last) << c.address;
    }
}

TEST(HostRecord, NewRecordIsEmptyAndFlagsAddUp) {
    const HostRecord fresh;
    EXPECT_TRUE(fresh.ip.empty() && fresh.mac.empty() && fresh.name.empty());
    EXPECT_EQ(fresh.state, 0);
    // As four separate bits these flags are 1, 2, 8 and 16; 0x04 is not among them.
    EXPECT_EQ(HOST_REACHABLE + HOST_MAC_KNOWN + HOST_SERVICE_OPEN + HOST_QAMO_DEVICE, 0x1B);
}

}  // namespace
}  // namespace qamo
