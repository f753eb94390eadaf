// Vendor names by the longest matching registry prefix, read from a small
// fixture in the registry's CSV form (tests/scan/fixtures/ieee).
#include "scan/MacVendors.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace qamo {
namespace {

const std::filesystem::path kFixture = QAMO_TEST_IEEE_DATA;

struct VendorCase {
    const char* mac;
    const char* vendor;
};

class MacVendorLookup : public ::testing::TestWithParam<VendorCase> {};

TEST_P(MacVendorLookup, FindsTheLongestMatchingPrefix) {
    static const MacVendors vendors = LoadMacVendors(kFixture);
    EXPECT_EQ(vendors.Lookup(GetParam().mac), GetParam().vendor) << GetParam().mac;
}

INSTANTIATE_TEST_SUITE_P(Fixture, MacVendorLookup,
                         ::testing::Values(
                             // MA-L; a quoted name with a comma; any case and '-' separators.
                             VendorCase{"00:1A:2B:00:00:01", "Alpha Netz, GmbH"},
                             VendorCase{"00:1a:2b:ff:ee:dd", "Alpha Netz, GmbH"},
                             VendorCase{"00-1A-2B-3C-4D-5E", "Alpha Netz, GmbH"},
                             // A lower-case assignment in the file; a doubled quote in the name.
                             VendorCase{"F4:E2:C6:01:02:03", "Kette \"Quote\" Werke"},
                             // 70:B3:D5 is an MA-L block split into MA-M and MA-S assignments.
                             VendorCase{"70:B3:D5:12:34:56", "Klein Block KG"},  // MA-S 70B3D5123
                             VendorCase{"70:B3:D5:1F:00:00",
                                        "Mittel Block AG"},  // MA-M 70B3D51, not in the MA-S one
                             VendorCase{"70:B3:D5:12:40:00", "Mittel Block AG"},  // next to the MA-S block
                             VendorCase{"70:B3:D5:F0:00:00", "IEEE Registration Authority"},
                             VendorCase{"00:50:C2:AB:C9:99", "Alter Kleinblock e.V."},  // IAB, 36 bits
                             // Locally administered: no vendor, even when the prefix is listed.
                             VendorCase{"02:3A:7D:00:00:30", ""}, VendorCase{"02:3a:7d:00:00:31", ""},
                             // Unknown prefix; texts that are no MAC address.
                             VendorCase{"00:00:01:00:00:00", ""}, VendorCase{"00:1A:2B", ""},
                             VendorCase{"", ""}, VendorCase{"00:1A:2B:00:00:0G", ""},
                             VendorCase{"00:1A:2B:00:00:011", ""}, VendorCase{"001A2B000001", ""}));

TEST(MacVendors, MissingDataGivesNoVendor) {
    const MacVendors vendors = LoadMacVendors(kFixture / "does-not-exist");
    EXPECT_EQ(vendors.Size(), 0u);
    EXPECT_EQ(vendors.Lookup("00:1A:2B:00:00:01"), "");
}

TEST(MacVendors, CompactTableGivesTheSameAnswers) {
    const MacVendors fromCsv = LoadMacVendors(kFixture);
    MacVendors compact;
    compact.AddCompactTable(fromCsv.CompactTable());
    EXPECT_EQ(compact.Size(), fromCsv.Size());
    EXPECT_EQ(compact.CompactTable(), fromCsv.CompactTable());
    for (const char* mac : {"00:1A:2B:00:00:01", "70:B3:D5:12:34:56", "70:B3:D5:1F:00:00",
                            "70:B3:D5:F0:00:00", "00:50:C2:AB:C9:99", "F4:E2:C6:01:02:03"})
        EXPECT_EQ(compact.Lookup(mac), fromCsv.Lookup(mac)) << mac;
}

// The Windows program's table, made by cmake/VendorTable.cmake at build time.
TEST(MacVendors, BuildTimeTableIsTheSameAsTheFiles) {
    std::ifstream file(QAMO_TEST_GENERATED_VENDOR_TABLE, std::ios::binary);
    ASSERT_TRUE(file) << QAMO_TEST_GENERATED_VENDOR_TABLE;
    const std::string generated((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(generated, LoadMacVendors(kFixture).CompactTable());
}

}  // namespace
}  // namespace qamo
