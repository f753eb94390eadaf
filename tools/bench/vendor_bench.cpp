// Times the MAC vendor table: loading the registry files once, and looking up
// a /16 of MAC addresses (65536 texts) in three blocks - one MA-L block, the
// 70:B3:D5 block split into MA-M and MA-S assignments, and a locally
// administered one. Prints figures; no network is touched.
//
//   build/tools/vendor-bench [IEEE-DATA-DIRECTORY] [ROUNDS]
#include "scan/MacVendors.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The 65536 MAC texts from prefix:00:00 to prefix:FF:FF.
std::vector<std::string> SlashSixteen(const char* prefix) {
    std::vector<std::string> macs;
    macs.reserve(65536);
    char text[32];
    for (unsigned value = 0; value < 65536; ++value) {
        std::snprintf(text, sizeof text, "%s:%02X:%02X", prefix, value >> 8, value & 0xFF);
        macs.emplace_back(text);
    }
    return macs;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path directory = argc > 1 ? argv[1] : qamo::MacVendorDirectory().string();
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;

    const auto loadStart = std::chrono::steady_clock::now();
    const qamo::MacVendors vendors = qamo::LoadMacVendors(directory);
    std::printf("load      %s: %zu assignments in %.1f ms\n", directory.c_str(), vendors.Size(),
                MillisecondsSince(loadStart));
    if (vendors.Size() == 0) std::printf("(no registry data there: every look-up misses)\n");

    for (const char* prefix : {"00:1A:2B:3C", "70:B3:D5:12", "02:3A:7D:00"}) {
        const std::vector<std::string> macs = SlashSixteen(prefix);
        double best = 1e9;
        std::size_t found = 0;
        for (int round = 0; round < rounds; ++round) {
            found = 0;
            const auto start = std::chrono::steady_clock::now();
            for (const std::string& mac : macs) found += vendors.Lookup(mac).empty() ? 0 : 1;
            best = std::min(best, MillisecondsSince(start));
        }
        std::printf("/16 %s:xx:xx  %zu look-ups, %zu with a vendor, best of %d: %.2f ms (%.0f ns each)\n",
                    prefix, macs.size(), found, rounds, best, best * 1e6 / static_cast<double>(macs.size()));
    }
    return 0;
}
