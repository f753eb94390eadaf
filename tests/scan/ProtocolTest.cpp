// The protocol's file name, lines and file bytes.
#include "scan/Protocol.h"

#include <gtest/gtest.h>

namespace qamo {
namespace {

// Each test gets a fresh fixture, so it can change one field of state or request and leave the
// rest at the values set here.
class ProtocolTest : public ::testing::Test {
protected:
    ProtocolTest() {
        state.m_settings.InitServerSettings();
        state.m_workModeText = "IP Bereichssuche von: 10.0.0.1 bis: 10.0.0.3";
        // One record for each kind of line: a silent address, a reachable host with MAC and name,
        // and a device (0x1B) whose service port is open.
        state.m_hosts = {
            {"10.0.0.1", "", "", 0},
            {"10.0.0.2", "00:1A:2B:3C:4D:5E", "kasse-büro", 0x07},
            {"10.0.0.3", "02:3A:7D:00:00:03", "", 0x1B},
        };
        request.pcAddress = "10.0.0.20";
        request.profileSelection = 0;
        // The members are reachable, free and devicesOnly, in that order, so this filter lets all
        // three hosts through.
        request.filter = {true, true, false};
        // Day, month, year, hour, minute: the title line turns these into 05.03.2012 09:04.
        request.time = {5, 3, 2012, 9, 4};
    }

    std::vector<std::string> HostLines() const {
        const auto lines = ProtocolLines(state, request);
        // Skips the header block: title, blank line, PC address, two server lines, work mode,
        // blank line, column heads. The offset has to change whenever that block does, and the
        // result needs at least these eight lines.
        return {lines.begin() + 8, lines.end()};
    }

    ToolState state;
    ProtocolRequest request;
};

TEST_F(ProtocolTest, FileBytesAreCp1252WithCrLf) {
    state.m_settings.m_serverTest = {true, true, true, false};
    // The ü is the single byte FC here, and the last line ends in CR LF as well. The hex escape
    // stops at the r, which is no hex digit; a following letter from a to f would be taken into
    // it.
    const std::string expected =
        "QAMO_IP Protokoll\t\t vom: 05.03.2012 09:04\r\n"
        "\r\n"
        "PC IP: \t\t\t10.0.0.20\r\n"
        "Varno: \t\t\tVarno IO & Port 9553 IO\r\n"
        "Ostrum: \t\t\tOstrum IO & Port 9547 ERROR\r\n"
        "Arbeitsmodus: \t\tIP Bereichssuche von: 10.0.0.1 bis: 10.0.0.3\r\n"
        "\r\n"
        "Aktiv\tService\tIP-Adresse\tMac-Adresse\tPC Name\r\n"
        "0\t0\t10.0.0.1\t\t\r\n"
        "1\t0\t10.0.0.2\t00:1A:2B:3C:4D:5E\tkasse-b\xFCro\r\n"
        "1\t1\t10.0.0.3\t02:3A:7D:00:00:03\t\r\n";
    EXPECT_EQ(ProtocolFileBytes(state, request), expected);
}

TEST_F(ProtocolTest, TextIsUtf8WithLineFeeds) {
    const std::string text = ProtocolText(state, request);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_NE(text.find("1\t0\t10.0.0.2\t00:1A:2B:3C:4D:5E\tkasse-büro\n"), std::string::npos);
    // The title line is 41 characters long, so 42 takes in its line feed and proves that no
    // carriage return precedes it.
    EXPECT_EQ(text.substr(0, 42), "QAMO_IP Protokoll\t\t vom: 05.03.2012 09:04\n");
}

TEST_F(ProtocolTest, FileNameLettersFollowTheCheckBoxes) {
    struct Case {
        ListFilter filter;
        const char* name;
    } const cases[] = {
        {{true, true, false}, "QAMO_EF_.TXT"},
        {{true, false, true}, "QAMO_E_Q.TXT"},
        {{false, false, false}, "QAMO____.TXT"},
        {{false, true, true}, "QAMO__FQ.TXT"},
    };
    // Each box has a fixed place in the name, E, F, then Q, and an unticked one leaves an
    // underscore there, so the length stays the same.
    for (const Case& c : cases) EXPECT_EQ(ProtocolFileName(c.filter), c.name);
}

TEST_F(ProtocolTest, HostLinesUseTheListFilter) {
    request.filter = {true, false, true};  // QAMO_E_Q: devices only
    EXPECT_EQ(HostLines(), std::vector<std::string>{"1\t1\t10.0.0.3\t02:3A:7D:00:00:03\t"});

    request.filter = {};  // QAMO____: the header block only
    EXPECT_EQ(ProtocolLines(state, request).size(), 8u);
}

TEST_F(ProtocolTest, MacAndNameAreWrittenAsStoredWhateverTheFlags) {
    // Only the reachable flag is set, yet the stored MAC and name still have to appear in the
    // line.
    state.m_hosts = {{"10.0.0.9", "00:00:00:00:00:09", "alt", HOST_REACHABLE}};
    EXPECT_EQ(HostLines(), std::vector<std::string>{"1\t0\t10.0.0.9\t00:00:00:00:00:09\talt"});
}

TEST_F(ProtocolTest, StatusTextsBeforeAnyTestAndBeforeAnySearch) {
    state.m_workModeText.clear();
    const auto lines = ProtocolLines(state, request);
    EXPECT_EQ(lines[3], "Varno: \t\t\tVarno ERROR");
    EXPECT_EQ(lines[4], "Ostrum: \t\t\tOstrum ERROR");
    EXPECT_EQ(lines[5], "Arbeitsmodus: \t\t");
}

TEST_F(ProtocolTest, PortsComeFromTheProfileSelectedNow) {
    state.m_settings.m_serverTest = {true, true, true, true};  // tested with "Public"
    request.profileSelection = 1;                              // "Priv192" selected afterwards
    // The stored results stay the same while the port is looked up anew: 9553 becomes 9548 for
    // Varno, and Ostrum keeps 9547.
    auto lines = ProtocolLines(state, request);
    EXPECT_EQ(lines[3], "Varno: \t\t\tVarno IO & Port 9548 IO");
    EXPECT_EQ(lines[4], "Ostrum: \t\t\tOstrum IO & Port 9547 IO");

    request.profileSelection = -1;  // nothing selected: "Public"
    lines = ProtocolLines(state, request);
    EXPECT_EQ(lines[3], "Varno: \t\t\tVarno IO & Port 9553 IO");
}

TEST(ProtocolStatusText, ThreeOutcomes) {
    // An unreachable server hides the port result: the true passed for the port changes nothing,
    // and no port number is printed.
    EXPECT_EQ(ProtocolStatusText("Varno", false, true, "9553"), "Varno ERROR");
    EXPECT_EQ(ProtocolStatusText("Varno", true, false, "9553"), "Varno IO & Port 9553 ERROR");
    EXPECT_EQ(ProtocolStatusText("Varno", true, true, "9553"), "Varno IO & Port 9553 IO");
}

TEST(ProtocolTime, ZeroPadded) {
    ToolState state;
    state.m_settings.InitServerSettings();
    ProtocolRequest request;
    request.time = {31, 12, 999, 23, 0};
    EXPECT_EQ(ProtocolLines(state, request)[0], "QAMO_IP Protokoll\t\t vom: 31.12.0999 23:00");
}

}  // namespace
}  // namespace qamo
