// The rows of the result list: the vendor column, the tooltips, and the
// order a header click gives.
#include "present/ResultRow.h"
#include "scan/HostRecord.h"

#include <gtest/gtest.h>

namespace qamo {
namespace {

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
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].cells[kColumnVendor], "Alpha Netz GmbH");
    EXPECT_EQ(rows[0].toolTips[kColumnVendor], "Alpha Netz GmbH");
    EXPECT_EQ(rows[1].cells[kColumnVendor], "");
    EXPECT_EQ(kResultColumns[kColumnVendor].header, std::string("Hersteller"));
    EXPECT_EQ(kResultColumns[kColumnMac].header, std::string("MAC"));
}

// What a row shows beside its cells: a firewalled host, an address nobody
// could ask (P "?", not tested), an address that two MACs answered.
TEST(ResultRows, ArpOnlyUnknownAndConflictRows) {
    HostRecord firewalled{"10.0.0.1", "", "", 0};
    firewalled.arpOnly = true;
    HostRecord unknown{"10.0.0.2", "", "", 0};
    unknown.unknown = true;
    HostRecord conflict{"10.0.0.3", "02:10:00:00:00:03", "", HOST_REACHABLE | HOST_MAC_KNOWN};
    conflict.conflictMac = "02:66:00:00:00:03";
    HostRecord conflictSilent = firewalled;
    conflictSilent.ip = "10.0.0.4";
    conflictSilent.conflictMac = "02:66:00:00:00:04";
    const HostTable hosts = {firewalled, unknown, conflict, conflictSilent};
    const auto rows = ResultRowsFor(hosts, ListFilter{true, true, false}, Palette{});
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].cells[kColumnP], "0");
    EXPECT_EQ(rows[0].toolTips[kColumnIp], "antwortet auf ARP, nicht auf Ping");
    EXPECT_EQ(rows[1].cells[kColumnP], "?");
    EXPECT_EQ(rows[1].toolTips[kColumnP].rfind("nicht getestet", 0), 0u);
    EXPECT_EQ(rows[2].cells[kColumnP], "1");
    EXPECT_EQ(rows[2].toolTips[kColumnMac],
              "zwei MAC-Adressen antworten: 02:10:00:00:00:03 und 02:66:00:00:00:03 (Adresskonflikt oder "
              "ARP-Täuschung)");
    EXPECT_NE(rows[3].toolTips[kColumnIp].find("und 02:66:00:00:00:04"), std::string::npos);
    EXPECT_EQ(rows[3].toolTips[kColumnIp].rfind("antwortet auf ARP, nicht auf Ping; ", 0), 0u);
}

TEST(ResultRows, NameToolTipSaysWhereTheNameCameFrom) {
    struct Case {
        NameSource source;
        std::string toolTip;
    };
    const Case cases[] = {
        {NameSource::Dns, "lager\u2409pc (Quelle: DNS)"},
        {NameSource::NetBios, "lager\u2409pc (Quelle: NetBIOS)"},
        {NameSource::Mdns, "lager\u2409pc (Quelle: mDNS)"},
        {NameSource::None, "lager\u2409pc"},  // read from an older file
    };
    for (const Case& c : cases) {
        HostRecord host;
        host.ip = "10.0.0.6";
        host.state = HOST_REACHABLE | HOST_NAME_KNOWN;
        host.name = "lager\tpc";  // outside text: the tab shows as its picture
        host.nameSource = c.source;
        const auto rows = ResultRowsFor(HostTable{host}, ListFilter{true, false, false}, Palette{});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].cells[kColumnName], "lager\u2409pc");
        EXPECT_EQ(rows[0].toolTips[kColumnName], c.toolTip);
    }
}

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
    EXPECT_EQ(NextRowOrder(order, kColumnIp), (RowOrder{kColumnIp, true}))
        << "another column starts ascending";
    EXPECT_EQ(NextRowOrder(order, kColumnMac), RowOrder{});
    EXPECT_EQ(NextRowOrder(order, 99), order) << "no such column";
}

}  // namespace
}  // namespace qamo
