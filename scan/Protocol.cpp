#include "scan/Protocol.h"

#include "platform/Cp1252.h"
#include "scan/OutsideText.h"

#include <cstdio>
#include <ctime>

namespace qamo {

ProtocolTime LocalProtocolTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);  // the same, with its arguments the other way round
#else
    localtime_r(&now, &local);
#endif
    return {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min};
}

namespace {

std::string FormatTime(const ProtocolTime& t) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02i.%02i.%04i %02i:%02i", t.day, t.month, t.year, t.hour,
                  t.minute);
    return buffer;
}

std::string JoinFields(std::initializer_list<std::string> fields) {
    std::string line;
    bool first = true;
    for (const std::string& field : fields) {
        if (!first) line += '\t';
        line += field;
        first = false;
    }
    return line;
}

}  // namespace

std::string ProtocolFileName(const ListFilter& filter) {
    std::string name = "QAMO_";
    name += filter.reachable ? 'E' : '_';
    name += filter.free ? 'F' : '_';
    name += filter.devicesOnly ? 'Q' : '_';
    name += ".TXT";
    return name;
}

std::string ProtocolStatusText(const std::string& label, bool reachable, bool portOpen,
                               const std::string& port) {
    if (!reachable) return label + " ERROR";
    return label + " IO" + " & " + "Port " + port + (portOpen ? " IO" : " ERROR");
}

std::vector<std::string> ProtocolLines(const ToolState& state, const ProtocolRequest& request) {
    // The ports are those of the profile selected now, not of the tested one.
    const ServerProfile& profile = state.m_settings.ProfileForSelection(request.profileSelection);
    const ServerTestResult& test = state.m_settings.m_serverTest;

    std::vector<std::string> lines;
    lines.push_back("QAMO_IP Protokoll\t\t vom: " + FormatTime(request.time));
    lines.emplace_back();
    lines.push_back("PC IP: \t\t\t" + request.pcAddress);
    lines.push_back("Varno: \t\t\t" +
                    ProtocolStatusText("Varno", test.varnoReachable, test.varnoPortOpen, profile.varno.port));
    lines.push_back("Ostrum: \t\t\t" + ProtocolStatusText("Ostrum", test.ostrumReachable, test.ostrumPortOpen,
                                                          profile.ostrum.port));
    lines.push_back("Arbeitsmodus: \t\t" + state.m_workModeText);
    lines.emplace_back();
    lines.push_back(JoinFields({"Aktiv", "Service", "IP-Adresse", "Mac-Adresse", "PC Name"}));

    for (std::size_t index : RowsPassingFilter(state.m_hosts, request.filter))
        lines.push_back(ProtocolRowLine(state.m_hosts[index]));
    return lines;
}

std::string ProtocolRowLine(const HostRecord& host) {
    // MAC and name as stored, whatever the flags say; a control character
    // in a name (a tab, a line break, an escape) is shown as \xNN, so it
    // can split no field or line and reach no terminal.
    return JoinFields({host.Has(HOST_REACHABLE) ? "1" : "0", host.Has(HOST_SERVICE_OPEN) ? "1" : "0", host.ip,
                       TerminalText(host.mac), TerminalText(host.name)});
}

std::string ProtocolText(const ToolState& state, const ProtocolRequest& request) {
    std::string text;
    for (const std::string& line : ProtocolLines(state, request)) {
        text += line;
        text += '\n';
    }
    return text;
}

std::string ProtocolFileBytes(const ToolState& state, const ProtocolRequest& request) {
    // Written as a text-mode file on its home platform: every line feed, also
    // one inside a stored name, is stored as CR LF.
    const std::string text = ProtocolText(state, request);
    std::string withCrLf;
    withCrLf.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') withCrLf += '\r';
        withCrLf += c;
    }
    return EncodeCp1252(withCrLf);
}

}  // namespace qamo
