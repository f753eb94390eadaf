/*
 * Finds the vendor of a MAC address in three sorted arrays, one per prefix length, whose entries
 * point by index into a shared list of names. Both loaders feed Add, which only appends, and end
 * with Sort, because the binary search in Lookup needs the order. The process-wide table is filled
 * from the registry files on first use, or from a built-in table when they gave nothing and the
 * build has one.
 */
#include "scan/MacVendors.h"

#include "platform/InputFile.h"
#include "scan/CsvText.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <unordered_map>

#ifdef QAMO_BUILTIN_VENDOR_TABLE
// Generated at build time from the registry files (cmake/VendorTable.cmake).
extern const char kBuiltinVendorTable[];
#endif

namespace qamo {

namespace {

// Indexed by the same slot as m_entries. Divided by 4 these are the 6, 7 and 9 digits that Add
// accepts, so both places have to change together.
constexpr std::uint32_t kPrefixBits[3] = {24, 28, 36};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Twelve digits are 48 bits, so the shifts cannot overflow. A single character that is no hex
// digit rejects the whole text.
std::optional<std::uint64_t> ParseHex(std::string_view text) {
    if (text.empty() || text.size() > 12) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0) return std::nullopt;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Ten times today's largest registry file (oui.csv, 3 MB); anything larger,
// and anything but a regular file, is no registry file and is not read.
constexpr std::uintmax_t kMaxRegistryFileBytes = 32u * 1024u * 1024u;

// Every failure becomes an empty text and its message is dropped, so a caller cannot tell an
// unreadable file from an empty one.
std::string ReadRegistryFile(const std::filesystem::path& path) {
    std::string text;
    std::string ignored;
    if (!ReadInputFile(path, kMaxRegistryFileBytes, {}, text, ignored)) return {};
    return text;
}

}  // namespace

// 17 characters are six digit pairs and five separators, with octet n starting at 3n.
// "02:3a:7d:00:00:01" gives 0x023A7D000001; the two separators may be mixed.
std::optional<std::uint64_t> ParseMacText(std::string_view mac) {
    if (mac.size() != 17) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t octet = 0; octet < 6; ++octet) {
        const std::size_t at = octet * 3;
        if (octet > 0 && mac[at - 1] != ':' && mac[at - 1] != '-') return std::nullopt;
        const int high = HexDigit(mac[at]);
        const int low = HexDigit(mac[at + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        value = (value << 8) | static_cast<std::uint64_t>(high * 16 + low);
    }
    return value;
}

// The number of digits alone selects the slot. An assignment with another length, a bad digit or a
// blank name is dropped silently.
void MacVendors::Add(std::string_view hexPrefix, std::string_view name) {
    int slot = -1;
    switch (hexPrefix.size()) {
    case 6:
        slot = 0;
        break;
    case 7:
        slot = 1;
        break;
    case 9:
        slot = 2;
        break;
    default:
        return;
    }
    const auto prefix = ParseHex(hexPrefix);
    name = Trimmed(name);
    if (!prefix || name.empty()) return;
    m_names.emplace_back(name);
    // An index stays valid when m_names reallocates, which a pointer or view into it would not,
    // and it keeps the entries cheap to sort.
    m_entries[slot].push_back({*prefix, static_cast<std::uint32_t>(m_names.size() - 1)});
}

void MacVendors::AddRegistryCsv(std::string_view csv) {
    const auto records = ParseCsv(csv);
    for (const auto& record : records) {
        // Skips the header row and rows too short to hold a name; column 1 is the prefix, column 2
        // the organization.
        if (record.size() < 3 || record[0] == "Registry") continue;
        Add(Trimmed(record[1]), record[2]);
    }
    Sort();
}

void MacVendors::AddCompactTable(std::string_view table) {
    while (!table.empty()) {
        const std::size_t end = table.find('\n');
        const std::string_view line = table.substr(0, end);
        // A last line without a newline has end == npos: substr has then taken the rest, and
        // removing everything ends the loop.
        table.remove_prefix(end == std::string_view::npos ? table.size() : end + 1);
        const std::size_t tab = line.find('\t');
        if (tab != std::string_view::npos) Add(line.substr(0, tab), line.substr(tab + 1));
    }
    Sort();
}

void MacVendors::Sort() {
    // By prefix, and a prefix listed twice (the registry has a few) by name,
    // so that the answer does not depend on the order of the files; Lookup
    // takes the last of equal prefixes. cmake/VendorTable.cmake sorts alike.
    for (auto& entries : m_entries)
        std::sort(entries.begin(), entries.end(), [this](const Entry& a, const Entry& b) {
            return a.prefix != b.prefix ? a.prefix < b.prefix : m_names[a.nameIndex] < m_names[b.nameIndex];
        });
}

std::string MacVendors::CompactTable() const {
    static const char kHex[] = "0123456789ABCDEF";
    std::string table;
    for (std::size_t slot = 0; slot < 3; ++slot) {
        const std::uint32_t digits = kPrefixBits[slot] / 4;
        for (const Entry& entry : m_entries[slot]) {
            // Writes the highest digit first and keeps leading zeros, so 0x00001A in slot 0
            // becomes "00001A". Add needs the full length to find the slot again when the table is
            // read back.
            for (std::uint32_t i = digits; i-- > 0;) table += kHex[(entry.prefix >> (4 * i)) & 0xF];
            table += '\t';
            table += m_names[entry.nameIndex];
            table += '\n';
        }
    }
    return table;
}

std::string MacVendors::Lookup(std::string_view mac) const {
    const auto value = ParseMacText(mac);
    if (!value) return {};
    // Locally administered: the owner chose it, no registry assigned it.
    if (((*value >> 40) & 0x02) != 0) return {};
    // Longest prefix first, so that a small assignment wins over the larger block containing it.
    // For 00:1A:2B:3C:4D:5E the shifts by 12, 20 and 24 give the keys 0x001A2B3C4, 0x001A2B3 and
    // 0x001A2B.
    for (int slot = 2; slot >= 0; --slot) {
        const std::uint64_t prefix = *value >> (48 - kPrefixBits[slot]);
        const auto& entries = m_entries[slot];
        // upper_bound stops just past the last entry equal to the key, so the match, if there is
        // one, is the element before it. The test against begin() guards std::prev when every
        // entry is larger or the slot is empty.
        auto found =
            std::upper_bound(entries.begin(), entries.end(), prefix,
                             [](std::uint64_t key, const Entry& entry) { return key < entry.prefix; });
        if (found != entries.begin() && std::prev(found)->prefix == prefix)
            return m_names[std::prev(found)->nameIndex];
    }
    return {};
}

std::size_t MacVendors::Size() const {
    return m_entries[0].size() + m_entries[1].size() + m_entries[2].size();
}

MacVendors LoadMacVendors(const std::filesystem::path& directory) {
    MacVendors vendors;
    for (const char* file : {"oui.csv", "mam.csv", "oui36.csv", "iab.csv"})
        vendors.AddRegistryCsv(ReadRegistryFile(directory / file));
    return vendors;
}

std::filesystem::path MacVendorDirectory() {
    // A variable that is set but empty counts as not set.
    if (const char* overridden = std::getenv("QAMO_IP_IEEE_DATA");
        overridden != nullptr && *overridden != '\0')
        return overridden;
    return QAMO_IEEE_DATA_DIR;
}

const MacVendors& SystemMacVendors() {
    // Initialised once even when several threads arrive together, and const afterwards, so lookups
    // need no lock. Changes to the variable or the files take effect only in a new process.
    static const MacVendors vendors = [] {
        MacVendors loaded = LoadMacVendors(MacVendorDirectory());
#ifdef QAMO_BUILTIN_VENDOR_TABLE
        if (loaded.Size() == 0) loaded.AddCompactTable(kBuiltinVendorTable);
#endif
        return loaded;
    }();
    return vendors;
}

std::string MacVendorName(std::string_view mac) { return SystemMacVendors().Lookup(mac); }

std::string MacVendorText(const MacVendors& vendors, std::string_view mac) {
    std::string vendor = vendors.Lookup(mac);
    if (vendor.empty()) {
        // Lookup returns an empty text for several reasons, so the MAC is parsed again to single
        // out the locally administered case. The first octet occupies bits 40 to 47, hence the
        // shift.
        const auto value = ParseMacText(mac);
        if (value && ((*value >> 40) & 0x02u) != 0) vendor = "lokal verwaltet";
    }
    return vendor;
}

std::string MacVendorText(std::string_view mac) { return MacVendorText(SystemMacVendors(), mac); }

}  // namespace qamo
