// The rows of the result list: the vendor column, the tooltips, and the
// order a header click gives.
#include "present/ResultRow.h"
#include "scan/HostRecord.h"

#include <gtest/gtest.h>

namespace qamo {
namespace {

// A look-up that knows one prefix only, so that the test meets both a known and an unknown vendor.
// rfind with position 0 can match only at the start of the text, which makes it a test for the
// prefix.
std::string Vendor(std::string_view mac) { return mac.rfind("00:1A:2B", 0) == 0 ? "Alpha Netz GmbH" : ""; }

TEST(ResultRows, VendorColumnWithItsToolTip) {
    auto host = [](const std::string& ip, const std::string& mac) {
        HostRecord record;
        record.ip = ip;
        record.state = HOST_REACHABLE | HOST_MAC_KNOWN;
        record.mac = mac;
        return record;
    };
    const HostTable hosts = {host("10.0.0.1", "00:1A:2B:00:00:01"), host("10.0.0.2", "00:99:99:00:00:02")};
    const auto rows = ResultRowsFor(hosts, ListFilter{true, false, false}, Palette{}, &Vendor);
    // Must end the test when it fails, since rows[0] and rows[1] are read below.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].cells[kColumnVendor], "Alpha Netz GmbH");
    EXPECT_EQ(rows[0].toolTips[kColumnVendor], "Alpha Netz GmbH");
    EXPECT_EQ(rows[1].cells[kColumnVendor], "");
    EXPECT_EQ(kResultColumns[kColumnVendor].header, std::string("Hersteller"));
    EXPECT_EQ(kResultColumns[kColumnMac].header, std::string("MAC"));
}

// Fills only the columns that the sort cases order by or compare.
ResultRow Row(const std::string& p, const std::string& ip, const std::string& name) {
    ResultRow row;
    row.cells[kColumnP] = p;
    row.cells[kColumnIp] = ip;
    row.cells[kColumnName] = name;
    return row;
}

std::vector<std::string> Column(const std::vector<ResultRow>& rows, std::size_t column) {
    std::vector<std::string> cells;
    cells.reserve(rows.size());
    for (const ResultRow& row : rows) cells.push_back(row.cells[column]);
    return cells;
}

TEST(ResultRows, SortingIsNumericForAddressesAndStableForTies) {
    const std::vector<ResultRow> table = {Row("1", "10.0.0.10", "beta"), Row("0", "10.0.0.9", ""),
                                          Row("1", "10.0.0.100", "Alpha"), Row("0", "9.255.255.255", "beta")};
    struct Case {
        RowOrder order;
        std::size_t column;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{kColumnIp, true}, kColumnIp, {"9.255.255.255", "10.0.0.9", "10.0.0.10", "10.0.0.100"}},
        {{kColumnIp, false}, kColumnIp, {"10.0.0.100", "10.0.0.10", "10.0.0.9", "9.255.255.255"}},
        {{kColumnName, true}, kColumnIp, {"10.0.0.9", "10.0.0.100", "10.0.0.10", "9.255.255.255"}},
        // Ties keep table order in both directions.
        {{kColumnName, false}, kColumnIp, {"10.0.0.10", "9.255.255.255", "10.0.0.100", "10.0.0.9"}},
        {{kColumnP, false}, kColumnIp, {"10.0.0.10", "10.0.0.100", "10.0.0.9", "9.255.255.255"}},
        {{}, kColumnIp, {"10.0.0.10", "10.0.0.9", "10.0.0.100", "9.255.255.255"}},
    };
    for (const Case& c : cases) {
        // SortRows works in place, so each case needs a fresh copy; otherwise ties would keep the
        // order left by the case before.
        std::vector<ResultRow> rows = table;
        SortRows(rows, c.order);
        EXPECT_EQ(Column(rows, c.column), c.expected) << c.order.column << " " << c.order.ascending;
    }
}

TEST(ResultRows, HeaderClicksCycleThroughAscendingDescendingAndTableOrder) {
    RowOrder order;
    order = NextRowOrder(order, kColumnMac);
    EXPECT_EQ(order, (RowOrder{kColumnMac, true}));
    order = NextRowOrder(order, kColumnMac);
    EXPECT_EQ(order, (RowOrder{kColumnMac, false}));
    // The result is not assigned: order stays at MAC descending, which the third click on MAC
    // below starts from.
    EXPECT_EQ(NextRowOrder(order, kColumnIp), (RowOrder{kColumnIp, true}))
        << "another column starts ascending";
    EXPECT_EQ(NextRowOrder(order, kColumnMac), RowOrder{});
    EXPECT_EQ(NextRowOrder(order, 99), order) << "no such column";
}

}  // namespace
}  // namespace qamo
