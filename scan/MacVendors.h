// Vendor names of MAC addresses from the IEEE registry: the MA-L (24-bit),
// MA-M (28-bit) and MA-S/IAB (36-bit) assignments, looked up by the longest
// matching prefix. A locally administered address (bit 0x02 of the first
// octet, as the maker's 02:3a:7d devices have) has no vendor; where the data
// is missing every vendor is empty. Both windows show it in a column of its own; the command line writes it
// into its table, CSV and JSON.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qamo {

class MacVendors {
public:
    // Adds the assignments of one registry file in its CSV form (header
    // "Registry,Assignment,Organization Name,Organization Address").
    void AddRegistryCsv(std::string_view csv);
    // Adds the assignments of a compact table: one line per assignment,
    // the hexadecimal prefix (6, 7 or 9 digits), a tab, the name.
    void AddCompactTable(std::string_view table);
    // The compact table of everything added (sorted, one line each).
    std::string CompactTable() const;

    // The vendor of mac ("00:1A:2B:3C:4D:5E", ':' or '-', any case), or ""
    // when it is unknown, locally administered or not a MAC text.
    std::string Lookup(std::string_view mac) const;

    std::size_t Size() const;

private:
    void Add(std::string_view hexPrefix, std::string_view name);
    void Sort();

    struct Entry {
        std::uint64_t prefix;
        std::uint32_t nameIndex;
    };
    // By prefix length: 24, 28 and 36 bits.
    std::vector<Entry> m_entries[3];
    std::vector<std::string> m_names;
};

// The six octets of a MAC text as one number, or nothing.
std::optional<std::uint64_t> ParseMacText(std::string_view mac);

// Reads oui.csv, mam.csv, oui36.csv and iab.csv of directory, those present.
MacVendors LoadMacVendors(const std::filesystem::path& directory);

// The registry's directory: $QAMO_IP_IEEE_DATA, else the ieee-data package's.
std::filesystem::path MacVendorDirectory();

// The tool's one table, loaded on first use (thread-safe) from
// MacVendorDirectory(); where that has no data and the build carries a
// built-in table (the Windows program), from that.
const MacVendors& SystemMacVendors();

// SystemMacVendors().Lookup(mac).
std::string MacVendorName(std::string_view mac);

// The vendor as the lists and the terminal table show it: the registry's
// name, "lokal verwaltet" for a locally administered MAC, else empty.
std::string MacVendorText(const MacVendors& vendors, std::string_view mac);
// The same from SystemMacVendors().
std::string MacVendorText(std::string_view mac);

}  // namespace qamo
