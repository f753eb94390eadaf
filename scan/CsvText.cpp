/*
 * Writes and reads comma-separated records. Writing goes field by field through CsvField; reading
 * is a single pass over the characters, with a flag for being inside quotes.
 */
#include "scan/CsvText.h"

#include "scan/OutsideText.h"

namespace qamo {

std::string CsvField(std::string_view raw) {
    const std::string text = CsvCellText(raw);
    // The test looks at the converted text, since that is what gets written. For example, a"b
    // becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string CsvRecord(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i != 0) line += ',';
        line += CsvField(fields[i]);
    }
    line += "\r\n";
    return line;
}

std::vector<std::vector<std::string>> ParseCsv(std::string_view text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;        // inside a quoted field
    bool fieldStarted = false;  // the current record has content
    std::size_t i = 0;
    // The clear() calls are needed because a moved-from string or vector has no guaranteed
    // content. A blank line between records also ends up here and gives a record with one empty
    // field.
    const auto endRecord = [&] {
        record.push_back(std::move(field));
        field.clear();
        records.push_back(std::move(record));
        record.clear();
        fieldStarted = false;
    };
    while (i < text.size()) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == '"' && field.empty()) {
            quoted = true;
            // Set here so that a last line holding only "" still counts as a record.
            fieldStarted = true;
        } else if (c == ',') {
            record.push_back(std::move(field));
            field.clear();
            fieldStarted = true;
        } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            // Steps over the CR; the ++i at the end of the loop then passes the LF. A CR without
            // an LF is ordinary content.
            if (c == '\r') ++i;
            endRecord();
        } else {
            field += c;
            fieldStarted = true;
        }
        ++i;
    }
    // Also closes a record whose quoted field was still open when the text ended.
    if (fieldStarted || !field.empty()) endRecord();
    return records;
}

}  // namespace qamo
