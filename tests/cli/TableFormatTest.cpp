// The table format: terminal-safe texts, alignment by what a text takes on
// screen, the table as the default only when standard output is a terminal
// (the decision is injected), its summary line, and a bare scan that takes
// this PC's /24.
#include "CliFixture.h"
#include "cli/ConsoleObserver.h"
#include "cli/TerminalTable.h"
#include "scan/OutsideText.h"

#include <gtest/gtest.h>

namespace qamo {
namespace {

TEST(TerminalText, ShowsHostileBytesAsVisibleEscapes) {
    const std::pair<std::string, std::string> cases[] = {
        {"buero-pc", "buero-pc"},
        {"Büro-PC", "Büro-PC"},
        {"プリンタ", "プリンタ"},
        {"a\x1b[2Jb", "a\\x1b[2Jb"},            // erase the screen
        {"a\rb\nc\td", "a\\x0db\\x0ac\\x09d"},  // overwrite the line, break it
        {std::string("a\0b", 3), "a\\x00b"},
        {"x\x7f", "x\\x7f"},
        {"x\xc2\x9b"
         "31m",
         "x\\u009b31m"},  // C1 control sequence introducer
        {"abc\xe2\x80\xae"
         "gpj.exe",
         "abc\\u202egpj.exe"},                             // right-to-left override
        {"\xe2\x81\xa6x\xe2\x81\xa9", "\\u2066x\\u2069"},  // isolates
        {"a\xff", "a\xef\xbf\xbd"},                        // no UTF-8: U+FFFD
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},          // overlong "/"
    };
    for (const auto& [text, safe] : cases) EXPECT_EQ(TerminalText(text), safe) << safe;
}

TEST(DisplayWidth, CountsWhatATerminalShows) {
    const std::pair<std::string, std::size_t> cases[] = {
        {"", 0},         {"10.0.0.2", 8},  {"Büro", 4}, {"Gerät", 5},
        {"プリンタ", 8}, {"e\xcc\x81", 1}, {"\xff", 1}, {"\xf0\x9f\x96\xa8", 2},  // printer emoji
        {"가나", 4},     {"ＡＢ", 4},
    };
    for (const auto& [text, width] : cases) EXPECT_EQ(DisplayWidth(text), width) << text;
}

TEST(AlignedColumns, PadsByDisplayWidthAndLeavesNoTrailingBlanks) {
    EXPECT_EQ(
        AlignedColumns({{"IP", "Name", "Gerät"}, {"10.0.0.2", "Büro", ""}, {"10.0.0.10", "プリ", "ja"}}),
        "IP         Name  Gerät\n"
        "10.0.0.2   Büro\n"
        "10.0.0.10  プリ  ja\n");
    EXPECT_EQ(AlignedColumns({}), "");
}

class TableFormatTest : public CliTest {
protected:
    TableFormatTest() {
        probes.Answering("10.0.0.2", "00:1A:2B:00:00:02", "büro-pc");
        probes.Answering("10.0.0.3", "02:3A:7D:00:11:22").openPorts = {"60117"};
        probes.Answering("10.0.0.5", "70:B3:D5:12:34:56", "プリンタ\x1b[31m");
        // No reverse name: the host gives its own over NetBIOS.
        probes.Answering("10.0.0.6").ownName = {"LAGER-PC", NameSource::NetBios};
        environment.outputIsTerminal = true;
    }
};

TEST_F(TableFormatTest, ATerminalGetsAlignedReachableHostsAndASummary) {
    ASSERT_EQ(Run({"scan", "10.0.0.1", "10.0.0.6", "-Ns"}), 0) << err.str();
    EXPECT_EQ(out.str(),
              "IP        MAC                Hersteller        Name              Quelle   Service  Gerät\n"
              "10.0.0.2  00:1A:2B:00:00:02  Alpha Netz, GmbH  büro-pc           DNS      zu\n"
              "10.0.0.3  02:3A:7D:00:11:22  lokal verwaltet                              offen    ja\n"
              "10.0.0.5  70:B3:D5:12:34:56  Klein Block KG    プリンタ\\x1b[31m  DNS      zu\n"
              "10.0.0.6                                       LAGER-PC          NetBIOS  zu\n"
              "10.0.0.1 - 10.0.0.6: 6 Adressen, 4 erreichbar, 1 Qamo-Gerät, 1 mit offenem Service\n");

    // Untested columns are left out; --show brings the free addresses back,
    // with a column that tells them apart.
    ASSERT_EQ(Run({"scan", "10.0.0.1", "10.0.0.3", "--show", "reachable,free"}), 0) << err.str();
    EXPECT_EQ(out.str(),
              "Status      IP        MAC                Hersteller        Gerät\n"
              "frei        10.0.0.1\n"
              "erreichbar  10.0.0.2  00:1A:2B:00:00:02  Alpha Netz, GmbH\n"
              "erreichbar  10.0.0.3  02:3A:7D:00:11:22  lokal verwaltet   ja\n"
              "10.0.0.1 - 10.0.0.3: 3 Adressen, 2 erreichbar, 1 Qamo-Gerät\n");

    // Nothing reachable: only the summary, and no server lines anywhere.
    ASSERT_EQ(Run({"scan", "10.0.0.7", "10.0.0.9"}), 0) << err.str();
    EXPECT_EQ(out.str(), "10.0.0.7 - 10.0.0.9: 3 Adressen, 0 erreichbar, 0 Qamo-Geräte\n");
}

TEST_F(TableFormatTest, PipesAndFilesKeepTheProtocolByteForByte) {
    ASSERT_EQ(Run({"scan", "10.0.0.1", "10.0.0.6", "-f", "protocol"}), 0);
    const std::string protocol = out.str();
    EXPECT_NE(protocol.find("Varno: "), std::string::npos);

    environment.outputIsTerminal = false;
    ASSERT_EQ(Run({"scan", "10.0.0.1", "10.0.0.6"}), 0);
    EXPECT_EQ(out.str(), protocol);
}

TEST_F(TableFormatTest, FreeSearchAndAddressesAsTables) {
    ASSERT_EQ(Run({"free", "2", "-b", "10.0.0.1"}), 0) << err.str();
    EXPECT_EQ(out.str(),
              "Status      IP        MAC                Hersteller\n"
              "erreichbar  10.0.0.2  00:1A:2B:00:00:02  Alpha Netz, GmbH\n"
              "erreichbar  10.0.0.3  02:3A:7D:00:11:22  lokal verwaltet\n"
              "frei        10.0.0.4\n"
              "erreichbar  10.0.0.5  70:B3:D5:12:34:56  Klein Block KG\n"
              "erreichbar  10.0.0.6\n"
              "frei        10.0.0.7\n"
              "2 freie Adressen gefunden (6 geprüft, 4 erreichbar)\n");

    ASSERT_EQ(Run({"addresses"}), 0) << err.str();
    EXPECT_EQ(out.str(),
              "IP           MAC                Hersteller       Name\n"
              "10.0.0.7     AA:BB:CC:00:00:07  lokal verwaltet  techniker-pc\n"
              "192.168.5.9                                      techniker-pc\n");
}

TEST_F(TableFormatTest, ABareScanTakesThisPcsSlash24) {
    ASSERT_EQ(Run({"scan", "-f", "csv"}), 0) << err.str();
    const auto pings = probes.CallsStartingWith("Ping ");
    ASSERT_EQ(pings.size(), 254u);
    EXPECT_EQ(pings.front(), "Ping 10.0.0.1 500");
    EXPECT_EQ(pings.back(), "Ping 10.0.0.254 500");

    // No address on this PC: nothing to derive the range from, nothing sent.
    probes.SetLocalAddresses("");
    probes.ClearCalls();
    EXPECT_EQ(Run({"scan"}), 1);
    EXPECT_NE(err.str().find("Keine IPv4-Adresse"), std::string::npos) << err.str();
    EXPECT_TRUE(probes.CallsStartingWith("Ping ").empty());
}

TEST_F(TableFormatTest, TheParallelSummaryStaysOnItsLine) {
    environment.showProgress = true;
    ASSERT_EQ(Run({"scan", "10.0.0.1", "10.0.0.6", "-P"}), 0) << err.str();
    // The time in it is the real one; the line ends with a line feed.
    const std::string tail = " s: 4 erreichbar\033[K\n";
    ASSERT_GE(err.str().size(), tail.size());
    EXPECT_EQ(err.str().substr(err.str().size() - tail.size()), tail) << err.str();
    EXPECT_NE(err.str().rfind("\r6 Adressen in "), std::string::npos) << err.str();
}

TEST(ConsoleObserverTest, KeepsASummaryAndClearsProgress) {
    std::ostringstream stream;
    {
        ConsoleScanObserver observer(stream, true, 254);
        observer.SetStatusText("Teste 254 Adressen: 120 fertig, 14 erreichbar");
        observer.SetStatusText("254 Adressen in 0,6 s: 29 erreichbar");
        observer.Finish();
    }
    EXPECT_EQ(stream.str(),
              "\rTeste 254 Adressen: 120 fertig, 14 erreichbar\033[K"
              "\r254 Adressen in 0,6 s: 29 erreichbar\033[K\n");

    // Stopped before the summary: the progress goes.
    std::ostringstream stopped;
    {
        ConsoleScanObserver observer(stopped, true, 254);
        observer.SetStatusText("Teste 254 Adressen: 120 fertig, 14 erreichbar");
        observer.Finish();
    }
    EXPECT_EQ(stopped.str(), "\rTeste 254 Adressen: 120 fertig, 14 erreichbar\033[K\r\033[K");
}

}  // namespace
}  // namespace qamo
