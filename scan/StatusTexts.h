// The status line texts the searches show while they probe.
#pragma once

#include "net/EchoSweep.h"
#include "net/HostName.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace qamo {

inline std::string TestingStatusText(const std::string& ip) { return "Teste IP: " + ip; }
inline std::string PingErrorStatusText(const std::string& ip) { return "Ping Error IP: " + ip; }
inline std::string MacErrorStatusText(const std::string& ip) { return "MAC Error IP: " + ip; }
// "Teste IP: <ip> (12/254)": status with the address's number; status alone
// while total is 0 (unknown).
std::string CountedStatusText(const std::string& status, std::size_t number, std::size_t total);

// The tooltip of a free row whose address answered the sweep's ARP request.
inline constexpr char kArpOnlyToolTip[] = "antwortet auf ARP, nicht auf Ping";
// The end of a name cell's tooltip, in brackets after the name: where it came from
// ("Quelle: DNS", "Quelle: NetBIOS", "Quelle: mDNS"); empty when not known
// (a scan read back from a file written before names had a source).
std::string NameSourceToolTip(NameSource source);

// The parallel searches' progress: "Teste 254 Adressen: 120 fertig, 14 erreichbar".
std::string SweepProgressText(std::size_t total, std::size_t done, std::size_t reachable);

// The parallel range scan's last text: "254 Adressen in 0,6 s: 29 erreichbar".
std::string SweepSummaryText(std::size_t total, std::chrono::nanoseconds elapsed, std::size_t reachable);

// The parallel free search's last text: "26 Adressen in 0,5 s: 5 frei, 1 erreichbar".
std::string FreeSweepSummaryText(std::size_t probed, std::chrono::nanoseconds elapsed, std::size_t free,
                                 std::size_t reachable);

// The parallel searches' note on requests that never left this PC: "Nachbartabelle
// dieses PCs voll: 3 Adressen konnten nicht gefragt werden (Ergebnis unbekannt)".
std::string UnsentStatusText(std::size_t unsent);

// The addresses a free search proposes although they answered ARP (not echo):
// " - antwortet auf ARP, nicht auf Ping: 192.168.1.7, 192.168.1.9"; empty for none.
std::string ArpOnlyNoteText(const std::vector<std::string>& addresses);

// What a sweep's retries tell of the link, when answers came only to a
// later try: "12 von 121 Antworten kamen erst auf eine Wiederholung (Pakete
// verloren), bis zu 3 Versuche je Adresse"; empty when none was lost.
std::string LossText(const SweepLoss& loss);
// The same as a note behind a status text: " - 12 von 121 ..."; empty when
// none was lost.
std::string LossNoteText(const SweepLoss& loss);

// The tooltip of a row whose request never left this PC.
inline constexpr char kNotTestedToolTip[] =
    "nicht getestet: die Anfrage hat diesen PC nicht verlassen (Ergebnis unbekannt)";

// The tooltip note of a row whose address answered with two MACs:
// "zwei MAC-Adressen antworten: 02:..:01 und 02:..:02 (Adresskonflikt?)".
std::string ConflictText(const std::string& mac, const std::string& conflictMac);

}  // namespace qamo
