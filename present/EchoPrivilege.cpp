/*
 * Builds the German texts about echo requests from fixed strings; only the path of the helper
 * varies. Nothing is probed here: the caller passes in the path in use or the helper it found.
 */
#include "present/EchoPrivilege.h"

namespace qamo {
namespace {

// The two numbers are the lowest and highest group ID that may open ICMP datagram sockets; 0 to
// 2147483647 (2^31 - 1) lets in every ordinary group.
constexpr const char* kWidenPingGroupRange = "sudo sysctl -w net.ipv4.ping_group_range=\"0 2147483647\"";

}  // namespace

std::string EchoPathText(EchoPath path) {
    switch (path) {
    case EchoPath::HelperRaw:
        return "Echo-Anfragen: Hilfsprozess qamo-ip-probe, Raw-Socket";
    case EchoPath::HelperDatagram:
        return "Echo-Anfragen: Hilfsprozess qamo-ip-probe, ICMP-Datagramm-Socket";
    case EchoPath::OwnDatagram:
        return "Echo-Anfragen: ICMP-Datagramm-Socket (net.ipv4.ping_group_range), ohne Hilfsprozess";
    case EchoPath::OwnRaw:
        return "Echo-Anfragen: Raw-Socket";
    case EchoPath::IpHelper:
        return "Echo-Anfragen: IP-Hilfsprogramm-API (IcmpSendEcho)";
    case EchoPath::None:
        // Leaves the switch for the text below, which also answers a value outside the
        // enumeration.
        break;
    }
    return "Echo-Anfragen: keine erlaubt (Abhilfe: qamo-ip scan ohne Berechtigung nennt sie)";
}

std::string NoEchoPrivilegeText(const std::string& helperPath) {
    // With no helper found, the installed path fills in, so the setcap line is still a complete
    // command.
    const std::string helper = helperPath.empty() ? kInstalledProbeHelper : helperPath;
    std::string text =
        "qamo-ip: Dieser PC erlaubt qamo-ip keine Echo-Anfragen (Ping): weder ein ICMP-Datagramm-Socket\n"
        "(net.ipv4.ping_group_range) noch der Hilfsprozess qamo-ip-probe mit Raw-Socket (CAP_NET_RAW).\n"
        "Ohne Echo-Anfragen wäre jede Adresse \"frei\"; es wurde daher nichts gesendet.\n"
        "Abhilfe (eines davon):\n"
        "  - als root starten: sudo qamo-ip ...\n"
        "  - dem Hilfsprozess die Berechtigung geben: sudo setcap cap_net_raw+ep " +
        helper + "\n";
    // Tests the parameter, not helper, which has the installed path by now and would hide that
    // none was found.
    if (helperPath.empty()) text += "    (qamo-ip-probe wurde neben qamo-ip nicht gefunden)\n";
    text += std::string("  - ICMP-Datagramm-Sockets erlauben: ") + kWidenPingGroupRange + "\n";
    return text;
}

std::string NoEchoPrivilegeStatusText() {
    return "Echo-Anfragen nicht erlaubt: sudo qamo-ip, setcap cap_net_raw+ep auf qamo-ip-probe oder "
           "net.ipv4.ping_group_range";
}

}  // namespace qamo
