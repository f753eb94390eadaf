// RFC 4180 fields: what needs quotes, and that the reader gives back what the
// writer wrote. Hostile cells: tests/scan/OutsideTextTest.cpp.
#include "scan/CsvText.h"

#include <gtest/gtest.h>

namespace qamo {
namespace {

TEST(CsvText, QuotesOnlyWhatNeedsIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"drucker, buero", "\"drucker, buero\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        // A line break from outside is shown escaped, never written raw.
        {"two\nlines", "two\\x0alines"},
        {"cr\rhere", "cr\\x0dhere"},
        {" blanks kept ", " blanks kept "},
    };
    for (const auto& [text, field] : cases) EXPECT_EQ(CsvField(text), field) << text;
    EXPECT_EQ(CsvRecord({"a", "b,c", ""}), "a,\"b,c\",\r\n");
}

TEST(CsvText, ReadsBackWhatWasWritten) {
    const std::vector<std::vector<std::string>> records = {
        {"ip", "name"}, {"192.168.1.2", "nas, \"archiv\""}, {"192.168.1.3", "two lines"}, {"", ""}};
    std::string text;
    for (const auto& record : records) text += CsvRecord(record);
    EXPECT_EQ(ParseCsv(text), records);
}

TEST(CsvText, ReadsLfLinesAndALastLineWithoutEnd) {
    EXPECT_EQ(ParseCsv("a,b\nc,\"d\"\"e\""),
              (std::vector<std::vector<std::string>>{{"a", "b"}, {"c", "d\"e"}}));
    EXPECT_TRUE(ParseCsv("").empty());
}

}  // namespace
}  // namespace qamo
