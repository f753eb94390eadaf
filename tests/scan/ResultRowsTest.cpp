// The result lists' filter, row texts, row colours and columns.
#include "scan/ResultRows.h"

#include <gtest/gtest.h>

namespace qamo {
namespace {

// One record per case the list tells apart. kTable fixes their order, and the filter test names
// rows by index: 0 is kFree, 1 kHost, 2 kDevice, 3 kDeviceService, 4 kService. A record inserted
// anywhere but at the end shifts those expected rows.
const HostRecord kFree{"10.0.0.1", "", "", 0};
const HostRecord kHost{"10.0.0.2", "00:1A:2B:3C:4D:5E", "pc.lab", 0x07};
const HostRecord kDevice{"10.0.0.3", "02:3A:7D:00:00:03", "", 0x13};
const HostRecord kDeviceService{"10.0.0.4", "02:3A:7D:00:00:04", "", 0x1B};
const HostRecord kService{"10.0.0.5", "00:00:00:00:00:05", "", 0x0B};
const HostTable kTable{kFree, kHost, kDevice, kDeviceService, kService};

// With devicesOnly set, the other two flags no longer matter: all three combinations tested give
// rows 2 and 3. Row 4 (0x0B) stays out because it lacks the 0x10 bit that 0x13 and 0x1B carry.
TEST(PassesListFilter, FilterTable) {
    struct Case {
        ListFilter filter;  // reachable (1032), free (1033), devicesOnly (1034)
        std::vector<std::size_t> rows;
    } const cases[] = {
        {{false, false, false}, {}},          {{true, true, false}, {0, 1, 2, 3, 4}},
        {{true, false, false}, {1, 2, 3, 4}}, {{false, true, false}, {0}},
        {{false, false, true}, {2, 3}},       {{true, true, true}, {2, 3}},
        {{true, false, true}, {2, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RowsPassingFilter(kTable, c.filter), c.rows)
            << c.filter.reachable << c.filter.free << c.filter.devicesOnly;
        // The overload taking three flags and the one taking a ListFilter must agree for each
        // host, so a change to one has to reach the other.
        for (const HostRecord& host : kTable)
            EXPECT_EQ(PassesListFilter(host, c.filter.reachable, c.filter.free, c.filter.devicesOnly),
                      PassesListFilter(host, c.filter));
    }
}

TEST(RowTextsFor, MacAndNameOnlyWhenReachableAndLearnt) {
    struct Case {
        HostRecord host;
        const char* p;
        const char* s;
        const char* mac;
        const char* name;
    } const cases[] = {
        {kFree, "0", "0", "", ""},
        {kHost, "1", "0", "00:1A:2B:3C:4D:5E", "pc.lab"},
        {kDeviceService, "1", "1", "02:3A:7D:00:00:04", ""},
        // Texts without their flags are not shown.
        {{"10.0.0.6", "00:00:00:00:00:06", "stale", HOST_REACHABLE}, "1", "0", "", ""},
        {{"10.0.0.7", "00:00:00:00:00:07", "stale", 0}, "0", "0", "", ""},
    };
    for (const Case& c : cases) {
        const RowTexts texts = RowTextsFor(c.host);
        EXPECT_EQ(texts.p, c.p) << c.host.ip;
        EXPECT_EQ(texts.s, c.s) << c.host.ip;
        EXPECT_EQ(texts.ip, c.host.ip);
        EXPECT_EQ(texts.mac, c.mac) << c.host.ip;
        EXPECT_EQ(texts.name, c.name) << c.host.ip;
    }
}

// The steps are listed in painting order and the last one is what remains visible. 0x1B goes
// through Occupied and Device and ends as DeviceService, while 0x0B skips Device but ends the
// same.
TEST(RowColour, LaterRulesReplaceEarlierOnes) {
    using C = RowColour;
    struct Case {
        std::int32_t state;
        std::vector<RowColour> steps;
    } const cases[] = {
        {0x00, {C::Free}},
        {0x07, {C::Occupied}},
        {0x13, {C::Occupied, C::Device}},
        {0x1B, {C::Occupied, C::Device, C::DeviceService}},
        {0x0B, {C::Occupied, C::DeviceService}},
    };
    for (const Case& c : cases) EXPECT_EQ(RowColourSteps(c.state), c.steps) << c.state;
}

TEST(RowColour, PaletteColours) {
    const Palette palette;
    EXPECT_EQ(ColourFor(RowColour::Free, palette), MakeRgb(220, 255, 220));
    EXPECT_EQ(ColourFor(RowColour::Occupied, palette), MakeRgb(255, 220, 220));
    EXPECT_EQ(ColourFor(RowColour::Device, palette), MakeRgb(255, 255, 220));
    EXPECT_EQ(ColourFor(RowColour::DeviceService, palette), MakeRgb(128, 255, 255));
}

TEST(ResultColumns, HeadersAndWidths) {
    const char* headers[] = {"P", "S", "IP", "MAC", "Hersteller", "Name"};
    const int widths[] = {25, 25, 110, 125, 130, 150};
    // The loop is bounded by kResultColumns, so both local arrays need an entry for each column,
    // in display order.
    for (std::size_t i = 0; i < kResultColumns.size(); ++i) {
        // Compares the characters; EXPECT_EQ on two C strings would compare pointers.
        EXPECT_STREQ(kResultColumns[i].header, headers[i]);
        EXPECT_EQ(kResultColumns[i].width, widths[i]);
    }
}

}  // namespace
}  // namespace qamo
