// Hostile names through every output: the terminal and protocol text, CSV,
// the comparison lines and the windows' display text. Each row is a name a
// LAN's name service or a planted file could hand the tool.
#include "scan/CsvText.h"
#include "scan/OutsideText.h"
#include "scan/Protocol.h"
#include "scan/ReportFormats.h"
#include "scan/ResultRows.h"
#include "scan/ScanComparison.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace qamo {
namespace {

struct HostileName {
    const char* what;
    // A std::string, not a char pointer, so that a name can hold a NUL; that row passes its length
    // 3, since a bare literal would end after the a.
    std::string raw;
    std::string terminal;  // TerminalText
    std::string csvCell;   // the cell as a spreadsheet reads it back
    std::string display;   // DisplayText
};

// Built once and shared by every test here. Literals are split after a hex escape when the next
// letter is a hex digit, as in "\x8A" "falsch", because the escape would otherwise swallow the f.
// In the bad UTF-8 row each byte that fits no sequence becomes its own U+FFFD: FF and C3 give one
// each, and the encoded surrogate ED A0 80 gives three. A CSV cell gets its apostrophe for the
// first raw character, so "\t=1" reads back as '\x09=1 although the escaped text begins with a
// backslash.
const std::vector<HostileName>& HostileNames() {
    static const std::vector<HostileName> names = {
        {"plain", "kasse-b\xC3\xBCro", "kasse-b\xC3\xBCro", "kasse-b\xC3\xBCro", "kasse-b\xC3\xBCro"},
        {"escape sequence", "a\x1b]0;owned\x07z", "a\\x1b]0;owned\\x07z", "a\\x1b]0;owned\\x07z",
         "a\xE2\x90\x9B]0;owned\xE2\x90\x87z"},
        {"tab and line feed", "pc\tx\nfalsch", "pc\\x09x\\x0afalsch", "pc\\x09x\\x0afalsch",
         "pc\xE2\x90\x89x\xE2\x90\x8A"
         "falsch"},
        {"carriage return", "ok\rboese", "ok\\x0dboese", "ok\\x0dboese",
         "ok\xE2\x90\x8D"
         "boese"},
        {"DEL",
         "a\x7f"
         "b",
         "a\\x7fb", "a\\x7fb",
         "a\xE2\x90\xA1"
         "b"},
        {"C1 CSI",
         "a\xC2\x9B"
         "31m",
         "a\\u009b31m", "a\\u009b31m",
         "a\xEF\xBF\xBD"
         "31m"},
        {"bad UTF-8", "a\xFF\xC3(b\xED\xA0\x80",
         "a\xEF\xBF\xBD\xEF\xBF\xBD(b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
         "a\xEF\xBF\xBD\xEF\xBF\xBD(b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
         "a\xEF\xBF\xBD\xEF\xBF\xBD(b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"formula", "=HYPERLINK(\"http://x\",\"klick\")", "=HYPERLINK(\"http://x\",\"klick\")",
         "'=HYPERLINK(\"http://x\",\"klick\")", "=HYPERLINK(\"http://x\",\"klick\")"},
        {"plus vendor", "+plugg srl", "+plugg srl", "'+plugg srl", "+plugg srl"},
        {"minus", "-2+3", "-2+3", "'-2+3", "-2+3"},
        {"at vendor", "@Track", "@Track", "'@Track", "@Track"},
        {"leading tab", "\t=1", "\\x09=1", "'\\x09=1", "\xE2\x90\x89=1"},
        {"leading CR", "\r=1", "\\x0d=1", "'\\x0d=1", "\xE2\x90\x8D=1"},
        {"right-to-left override",
         "invoice\xE2\x80\xAE"
         "fdp.exe",
         "invoice\\u202efdp.exe", "invoice\\u202efdp.exe", "invoice\\u202efdp.exe"},
        {"isolates and marks", "\xE2\x81\xA6x\xE2\x81\xA9\xE2\x80\x8F\xD8\x9C",
         "\\u2066x\\u2069\\u200f\\u061c", "\\u2066x\\u2069\\u200f\\u061c", "\\u2066x\\u2069\\u200f\\u061c"},
        {"zero-width", "pay\xE2\x80\x8Bpal\xEF\xBB\xBF\xE2\x81\xA0\xC2\xAD",
         "pay\\u200bpal\\ufeff\\u2060\\u00ad", "pay\\u200bpal\\ufeff\\u2060\\u00ad",
         "pay\\u200bpal\\ufeff\\u2060\\u00ad"},
        {"accents stay", "Cafe\xCC\x81 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
         "Cafe\xCC\x81 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "Cafe\xCC\x81 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
         "Cafe\xCC\x81 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
        {"NUL", std::string("a\0b", 3), "a\\x00b", "a\\x00b",
         "a\xE2\x90\x80"
         "b"},
    };
    return names;
}

// Compares the text with its repaired form: valid means ValidUtf8 had nothing to replace.
bool IsValidUtf8(const std::string& text) { return ValidUtf8(text) == text; }

TEST(OutsideTextTest, EachOutputShowsHostileNamesHarmlessly) {
    for (const HostileName& name : HostileNames()) {
        EXPECT_EQ(TerminalText(name.raw), name.terminal) << name.what;
        EXPECT_EQ(DisplayText(name.raw), name.display) << name.what;
        // Checks the table's own expectations, which the two lines above have just compared with
        // the real output, so a mistyped byte in a row shows up here too.
        EXPECT_TRUE(IsValidUtf8(name.terminal) && IsValidUtf8(name.display)) << name.what;
        // CSV: one record with the cell between two others, read back as a
        // spreadsheet would.
        const std::string record = CsvRecord({"10.0.0.2", name.raw, "x"});
        // Parsing removes the CSV quoting, so csvCell is written without it, even for the formula
        // row with its quotes and comma.
        const auto parsed = ParseCsv(record);
        // One record means no line break in the name split it, and three cells mean no comma or
        // quote did. Both are ASSERTs because the next check indexes into the result.
        ASSERT_EQ(parsed.size(), 1u) << name.what;
        ASSERT_EQ(parsed[0].size(), 3u) << name.what;
        EXPECT_EQ(parsed[0][1], name.csvCell) << name.what;
        EXPECT_TRUE(IsValidUtf8(record)) << name.what;
    }
}

// The row is compared whole, from its first field to the line feed, so a raw tab or line feed in
// the name would make it differ.
TEST(OutsideTextTest, AProtocolRowKeepsItsFieldsAndLineWhateverTheName) {
    for (const HostileName& name : HostileNames()) {
        ToolState state;
        state.m_settings.InitServerSettings();
        state.m_hosts = {{"10.0.0.2", "00:1A:2B:3C:4D:5E", name.raw, 0x07}};
        ProtocolRequest request;
        request.filter = {true, true, false};
        const std::string text = ProtocolText(state, request);
        const std::string row = "1\t0\t10.0.0.2\t00:1A:2B:3C:4D:5E\t" + name.terminal + "\n";
        // Only the end is compared; whatever the protocol writes before the host row is left open
        // here, apart from the two characters ruled out below.
        EXPECT_TRUE(text.ends_with(row)) << name.what << ": " << text;
        EXPECT_EQ(text.find('\x1b'), std::string::npos) << name.what;
        EXPECT_EQ(text.find('\r'), std::string::npos) << name.what;
    }
}

// Both windows take their cell texts from RowTextsFor.
TEST(OutsideTextTest, TheWindowsShowControlCharactersAsPictures) {
    for (const HostileName& name : HostileNames()) {
        // The raw name goes in as MAC as well as name, so both cells must pass through the display
        // conversion.
        const HostRecord host{"10.0.0.2", name.raw, name.raw,
                              HOST_REACHABLE | HOST_MAC_KNOWN | HOST_NAME_KNOWN};
        const RowTexts texts = RowTextsFor(host);
        EXPECT_EQ(texts.name, name.display) << name.what;
        EXPECT_EQ(texts.mac, name.display) << name.what;
    }
}

TEST(OutsideTextTest, AComparisonLineFromAPlantedFileCannotForgeAnotherLine) {
    for (const HostileName& name : HostileNames()) {
        const HostChange change{"10.0.0.9", HostChangeKind::Gone, {"02:10:00:00:00:13", name.raw}};
        const std::string line = HostChangeLine(change);
        // Equality over the whole line: the tab after the address is the only raw one, and a line
        // feed in the name arrives as the four characters \x0a.
        EXPECT_EQ(line, "10.0.0.9\tweg: 02:10:00:00:00:13 " + name.terminal) << name.what;
    }
}

TEST(OutsideTextTest, CsvAndJsonReportsOfHostileNamesAreValidUtf8) {
    RunReport report;
    report.kind = ReportKind::Scan;
    // All names share one report, so a name that broke its own record would also upset the counts
    // and positions checked below.
    for (const HostileName& name : HostileNames())
        report.hosts.push_back({"10.0.0.2", "00:1A:2B:3C:4D:5E", name.raw, HOST_REACHABLE | HOST_NAME_KNOWN});
    const MacVendors none;
    const std::string csv = ReportCsv(report, none);
    EXPECT_TRUE(IsValidUtf8(csv));
    // One record beyond the hosts: 18 names must give 19, and a name with a raw line break must
    // not add another.
    EXPECT_EQ(ParseCsv(csv).size(), HostileNames().size() + 1);
    const std::string json = ReportJson(report, none);
    EXPECT_TRUE(IsValidUtf8(json));
    // The false turns exceptions off: broken JSON gives a discarded value, which the next line
    // turns into a test failure.
    const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded());
    // The document shows no hidden character, yet a reader gets every name
    // back as it came (JSON's own \u escapes).
    for (const char* hidden :
         {"\xE2\x80\xAE", "\xE2\x81\xA6", "\xE2\x80\x8B", "\xEF\xBB\xBF", "\xC2\x9B", "\x7f"})
        EXPECT_EQ(json.find(hidden), std::string::npos) << json;
    EXPECT_NE(json.find("invoice\\u202efdp.exe"), std::string::npos);
    // Must hold before the loop, which pairs hosts and names by index and so also relies on the
    // report keeping their order.
    ASSERT_EQ(parsed["hosts"].size(), HostileNames().size());
    for (std::size_t i = 0; i < HostileNames().size(); ++i)
        if (IsValidUtf8(HostileNames()[i].raw)) {
            // Names with invalid bytes are left out, as a valid UTF-8 document cannot give those
            // bytes back. The NUL and C1 rows do take part: both are valid UTF-8 and must return
            // unchanged.
            EXPECT_EQ(parsed["hosts"][i]["name"], HostileNames()[i].raw) << HostileNames()[i].what;
        }
}

}  // namespace
}  // namespace qamo
