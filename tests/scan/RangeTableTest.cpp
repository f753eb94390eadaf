// Building the range scan's table: the unsigned walk, the skip rules, the
// end of the address space, and the limit on the range size.
#include "scan/AddressText.h"
#include "scan/RangeScan.h"

#include <gtest/gtest.h>

namespace qamo {
namespace {

// Reduces the table to its addresses, so that a test can compare the whole sequence, order
// included.
std::vector<std::string> IpsOf(const HostTable& hosts) {
    std::vector<std::string> ips;
    for (const HostRecord& host : hosts) ips.push_back(host.ip);
    return ips;
}

struct RangeCase {
    const char* start;
    const char* end;
    std::size_t records;
    const char* first;  // expected first and last ip when records > 0
    const char* last;
};

TEST(FillRangeTable, RangeCases) {
    const RangeCase cases[] = {
        {"10.0.0.5", "10.0.0.5", 1, "10.0.0.5", "10.0.0.5"},
        {"10.0.0.9", "10.0.0.1", 0, nullptr, nullptr},
        {"0.0.0.0", "0.0.0.0", 0, nullptr, nullptr},
        {"192.168.1.0", "192.168.1.255", 254, "192.168.1.1", "192.168.1.254"},
        {"10.254.255.1", "10.255.0.2", 0, nullptr, nullptr},
        {"254.255.255.200", "255.255.255.255", 0, nullptr, nullptr},
        {"254.254.254.250", "255.255.255.255", 5, "254.254.254.250", "254.254.254.254"},
        {"10.0.0.0", "10.0.0.1", 1, "10.0.0.1", "10.0.0.1"},  // o2, o3 of 0 allowed
        {"10.0.1", "10.0.1.5", 0, nullptr, nullptr},          // three segments
        {"10.0.0.1", "", 0, nullptr, nullptr},
        {"10.0.0.300", "10.0.1.45", 2, "10.0.1.44", "10.0.1.45"},  // 300 carries
    };
    for (const RangeCase& c : cases) {
        ToolState state;
        // The stale record shows that the table is replaced, not added to, even when the range
        // yields nothing.
        state.m_hosts.push_back({"stale", "", "", 1});
        EXPECT_EQ(FillRangeTable(state, c.start, c.end), c.records) << c.start << " - " << c.end;
        ASSERT_EQ(state.m_hosts.size(), c.records) << c.start << " - " << c.end;
        // Empty cases carry null pointers for first and last, and front() and back() need at least
        // one record.
        if (c.records == 0) continue;
        EXPECT_EQ(state.m_hosts.front().ip, c.first);
        EXPECT_EQ(state.m_hosts.back().ip, c.last);
        for (const HostRecord& host : state.m_hosts) {
            EXPECT_TRUE(host.mac.empty() && host.name.empty());
            EXPECT_EQ(host.state, 0);
        }
    }
}

TEST(FillRangeTable, CrossesOctetBoundariesAndSkipsZeroAndBroadcast) {
    ToolState state;
    EXPECT_EQ(FillRangeTable(state, "10.0.0.250", "10.0.1.3"), 8u);
    EXPECT_EQ(IpsOf(state.m_hosts),
              (std::vector<std::string>{"10.0.0.250", "10.0.0.251", "10.0.0.252", "10.0.0.253", "10.0.0.254",
                                        "10.0.1.1", "10.0.1.2", "10.0.1.3"}));
}

TEST(CountUsableAddresses, MatchesAWalkOverTheRange) {
    // The ranges begin or end on skipped addresses, cross octets of 255, touch both ends of the
    // address space, and in the last case run backwards, where the count has to be 0.
    const std::pair<const char*, const char*> ranges[] = {
        {"10.0.0.250", "10.0.1.3"},
        {"1.0.0.0", "1.2.0.0"},
        {"0.0.0.0", "1.0.1.0"},
        {"10.254.250.0", "10.255.3.7"},
        {"254.254.200.0", "255.255.255.255"},
        {"10.0.0.9", "10.0.0.1"},
    };
    for (const auto& [first, last] : ranges) {
        // The result is used without a check, so every text in the table above must be one that
        // ParseLax accepts.
        const auto a = *Ipv4Address::ParseLax(first);
        const auto b = *Ipv4Address::ParseLax(last);
        const std::uint32_t start = CombineOctets(a[0], a[1], a[2], a[3]);
        const std::uint32_t end = CombineOctets(b[0], b[1], b[2], b[3]);
        std::uint64_t walked = 0;
        // The counter has 64 bits because end can be 0xFFFFFFFF: a 32-bit one would wrap to 0
        // after that value and the loop would never finish.
        for (std::uint64_t v = start; v <= end; ++v)
            if (IsUsableAddress(static_cast<std::uint32_t>(v))) ++walked;
        EXPECT_EQ(CountUsableAddresses(start, end), walked) << first << " - " << last;
    }
    // The whole address space: 254 * 255 * 255 * 254.
    EXPECT_EQ(CountUsableAddresses(0, 0xFFFFFFFFu), 4195152900ull);
}

TEST(BuildRangeTable, RefusesRangesAboveTheLimitWithoutBuilding) {
    ToolState state;
    state.m_hosts.push_back({"stale", "", "", 1});

    // 10.0.0.1 .. 10.1.4.4: 255 blocks of 10.0.x.x, 4 blocks and 4 more of 10.1.x.x.
    RangeTableResult result = BuildRangeTable(state, "10.0.0.1", "10.1.4.4");
    EXPECT_TRUE(result.tooLarge);
    // 64,770 + 1,016 + 4 = 65,790. The third octet 255 is skipped, so 10.0.x.x has 255 blocks and
    // not 256. The count is reported although no record is built.
    EXPECT_EQ(result.usableCount, 255u * 254u + 4u * 254u + 4u);
    EXPECT_EQ(result.records, 0u);
    // A refused range clears the old table too.
    EXPECT_TRUE(state.m_hosts.empty());

    // A whole /8 is refused just the same.
    result = BuildRangeTable(state, "10.0.0.0", "10.255.255.255");
    EXPECT_TRUE(result.tooLarge);
    EXPECT_TRUE(state.m_hosts.empty());
}

TEST(BuildRangeTable, ExactlyTheLimitIsBuilt) {
    // 10.0.0.1 upwards: 258 full /24 blocks of 254 = 65,532, then 4 more.
    ToolState state;
    // The 258 blocks are 255 of 10.0.x.x and three of 10.1.x.x; with the last four addresses that
    // makes 65,536. The limit itself is still allowed.
    const RangeTableResult atLimit = BuildRangeTable(state, "10.0.0.1", "10.1.3.4");
    EXPECT_EQ(atLimit.usableCount, kMaxRangeAddresses);
    EXPECT_FALSE(atLimit.tooLarge);
    EXPECT_EQ(atLimit.records, kMaxRangeAddresses);
    EXPECT_EQ(state.m_hosts.back().ip, "10.1.3.4");

    const RangeTableResult oneMore = BuildRangeTable(state, "10.0.0.1", "10.1.3.5");
    EXPECT_TRUE(oneMore.tooLarge);
    EXPECT_EQ(oneMore.usableCount, kMaxRangeAddresses + 1);
}

TEST(RangeTooLargeText, GermanWithThousandsDots) {
    EXPECT_EQ(RangeTooLargeText(131068), "Bereich zu groß: 131.068 Adressen (höchstens 65.536)");
    // This count no longer fits a signed 32-bit integer, so it also checks that the number is
    // formatted without being cut.
    EXPECT_EQ(RangeTooLargeText(4195062900ull), "Bereich zu groß: 4.195.062.900 Adressen (höchstens 65.536)");
}

TEST(ScanRange, TooLargeRangeSetsWorkModeAndStatusAndSendsNothing) {
    ToolState state;
    state.m_settings.InitServerSettings();
    class NoProbes : public Probes {
    public:
        // Every probe that would send something fails the test if it is called. The two getters
        // for the local machine send nothing and just return an empty text.
        int Ping(const std::string&, std::uint32_t) override {
            ADD_FAILURE();
            return 0;
        }
        bool ResolveHostName(const std::string&, std::string&) override {
            ADD_FAILURE();
            return false;
        }
        bool TestTcpPort(const std::string&, const std::string&) override {
            ADD_FAILURE();
            return false;
        }
        bool LookupMacAddress(const std::string&, std::string&) override {
            ADD_FAILURE();
            return false;
        }
        std::string GetLocalHostName() override { return {}; }
        std::string GetLocalIPv4Addresses() override { return {}; }
    } probes;
    struct Status : ScanObserver {
        std::vector<std::string> texts;
        void SetStatusText(const std::string& text) override { texts.push_back(text); }
    } observer;

    const RangeScanOutcome outcome =
        ScanRange(state, "10.0.0.0", "10.2.0.0", {true, true}, {probes, observer});
    EXPECT_TRUE(outcome.table.tooLarge);
    EXPECT_EQ(state.m_workModeText, "IP Bereichssuche von: 10.0.0.0 bis: 10.2.0.0");
    // The refusal is the only status text: no address is announced and no summary follows.
    EXPECT_EQ(observer.texts,
              std::vector<std::string>{"Bereich zu groß: 129.540 Adressen (höchstens 65.536)"});
}

}  // namespace
}  // namespace qamo
