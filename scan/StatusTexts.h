// The status line texts the searches show while they probe.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace qamo {

inline std::string TestingStatusText(const std::string& ip) { return "Teste IP: " + ip; }
inline std::string PingErrorStatusText(const std::string& ip) { return "Ping Error IP: " + ip; }
inline std::string MacErrorStatusText(const std::string& ip) { return "MAC Error IP: " + ip; }

// The parallel searches' progress: "Teste 254 Adressen: 120 fertig, 14 erreichbar".
std::string SweepProgressText(std::size_t total, std::size_t done, std::size_t reachable);

// The parallel range scan's last text: "254 Adressen in 0,6 s: 29 erreichbar".
std::string SweepSummaryText(std::size_t total, std::chrono::nanoseconds elapsed, std::size_t reachable);

// The parallel free search's last text: "26 Adressen in 0,5 s: 5 frei, 1 erreichbar".
std::string FreeSweepSummaryText(std::size_t probed, std::chrono::nanoseconds elapsed, std::size_t free,
                                 std::size_t reachable);

}  // namespace qamo
