// The status line texts the searches show while they probe.
#pragma once

#include <string>

namespace qamo {

inline std::string TestingStatusText(const std::string& ip) { return "Teste IP: " + ip; }
inline std::string PingErrorStatusText(const std::string& ip) { return "Ping Error IP: " + ip; }
inline std::string MacErrorStatusText(const std::string& ip) { return "MAC Error IP: " + ip; }

}  // namespace qamo
