/*
 * Holds the command line's German help as fixed string constants and hands out copies of them,
 * picked by command. HelpText chooses the text, VersionText joins the program name with a version
 * macro, and UsageHint builds the one line that points back to the help. Nothing here prints or
 * keeps state, so the calls may come in any order. The limits, defaults and exit statuses are
 * written into the texts as plain characters, so a change to the values in the code does not reach
 * them by itself.
 */
#include "cli/HelpTexts.h"

#ifndef QAMO_IP_VERSION
// Used when the build defines no version; VersionText then gives "qamo-ip unbekannt" and a line
// feed. A build that sets the macro must give it as a quoted string, because VersionText appends
// it to a std::string.
#define QAMO_IP_VERSION "unbekannt"
#endif

namespace qamo {

namespace {

// The compiler joins the adjacent literals into one string, so each line needs its own \n, and a
// comma between two of them would not compile. The status list mirrors cli/ExitStatus.h:
// kExitFailed and kExitChanged are both 1, which is why one entry names failures and found changes
// together. 143 has no constant there; it is 128 + 15 for SIGTERM, the form
// CliEnvironment::stopStatus describes.
constexpr const char kGeneralHelp[] =
    "Aufruf: qamo-ip [BEFEHL [OPTIONEN]]\n"
    "\n"
    "Ohne Befehl öffnet qamo-ip das Fenster. Mit einem Befehl läuft es ohne Fenster\n"
    "(auch über SSH) und schreibt das Ergebnis auf die Standardausgabe.\n"
    "\n"
    "Befehle:\n"
    "  addresses                  IPv4-Adressen dieses PCs mit MAC und Rechnername\n"
    "  servers                    Test der Varno-, Ostrum- und Download-Server\n"
    "  scan [ERSTE LETZTE|BLOCK]  IP-Bereich durchsuchen (ohne Bereich: das /24\n"
    "                             dieses PCs)\n"
    "  free ANZAHL                freie IP-Adressen suchen\n"
    "  watch [ERSTE LETZTE|BLOCK] das Netz beobachten: neue, verschwundene und\n"
    "                             geänderte Geräte, bis Strg-C\n"
    "\n"
    "Optionen:\n"
    "  -h, --help           diese Hilfe (auch nach einem Befehl: qamo-ip scan --help)\n"
    "  -V, --version        Version ausgeben\n"
    "\n"
    "Ausgabe: auf einem Terminal eine Tabelle, in eine Pipe oder Datei das Protokoll\n"
    "(unverändert für Skripte); --format wählt selbst.\n"
    "\n"
    "Exit-Status: 0 in Ordnung, 1 Ergebnis nicht in Ordnung, Fehler beim Lauf oder\n"
    "(scan --compare) Änderungen gefunden, 2 falsche Eingabe (nichts wird gesendet),\n"
    "3 keine Berechtigung für Echo-Anfragen, 4 Adressen blieben unbekannt (ihre\n"
    "Anfrage hat diesen PC nicht verlassen; in CSV/JSON \"unknown\"), 130 mit Strg-C\n"
    "abgebrochen (143 bei SIGTERM).\n"
    "\n"
    "Strg-C beendet einen Lauf sofort, auch mitten in einer Echo-Anfrage oder einem\n"
    "Verbindungsaufbau. Nur eine laufende Namensauflösung (--names) lässt sich nicht\n"
    "unterbrechen und wird erst zu Ende geführt; ein zweites Strg-C beendet qamo-ip\n"
    "dann sofort.\n";

// The protocol form has three columns without the vendor; the text promises the vendor for table,
// csv and json. The directory variable and the 32 MB limit for each file are named again in
// kScanHelp, so both texts have to change together.
constexpr const char kAddressesHelp[] =
    "Aufruf: qamo-ip addresses [-f|--format table|protocol|csv|json]\n"
    "\n"
    "Gibt die IPv4-Adressen dieses PCs aus, eine je Zeile: Adresse, MAC-Adresse des\n"
    "Adapters (leer, wenn unbekannt), Rechnername. Auf einem Terminal als Tabelle mit\n"
    "dem Hersteller der MAC-Adresse, sonst durch Tabulatoren getrennt (protocol).\n"
    "Mit --format csv oder json maschinenlesbar, mit dem Hersteller.\n"
    "Die Herstellerliste liest qamo-ip aus /usr/share/ieee-data oder dem Verzeichnis\n"
    "in QAMO_IP_IEEE_DATA (nur gewöhnliche Dateien bis 32 MB je Datei).\n";

// The quoted results are samples of the window's field texts and must follow them if those change.
// Status 1 here means that at least one of the three services did not report IO, so two good
// services out of three still give 1.
constexpr const char kServersHelp[] =
    "Aufruf: qamo-ip servers [--profile Public|Priv192|Prot194]\n"
    "                        [-f|--format table|protocol|csv|json]\n"
    "\n"
    "Testet den Varno-, den Ostrum- und den Download-Dienst des Profils (ohne\n"
    "--profile: Public) mit je einer Echo-Anfrage und einer TCP-Verbindung zum Port.\n"
    "Eine Zeile je Dienst mit den Texten des Fensters, z. B. \"Varno Port 9553 IO\"\n"
    "oder \"Ostrum ERROR\" (table und protocol gleich). --format csv oder json:\n"
    "maschinenlesbar (siehe README).\n"
    "\n"
    "Exit-Status 0, wenn alle drei Dienste IO melden, sonst 1.\n";

// The numbers depend on each other. 65.536 addresses are a whole /16, and --compare takes the same
// number of hosts, so a saved result of the largest range still fits; its 48 MB limit leaves room
// above the 30 MB named for a /16 with names. A /24 has 254 hosts (.1 to .254), whose ARP requests
// take about 0.13 s at the default 2000 a second, within the half second promised for --parallel.
// That default stands in the free and watch texts too, the maximum of 10000 in the free text.
constexpr const char kScanHelp[] =
    "Aufruf: qamo-ip scan [ERSTE LETZTE | BLOCK] [-N|--names] [-s|--service]\n"
    "                     [-P|--parallel [--rate N]] [-S|--show reachable,free,devices]\n"
    "                     [-o|--output DATEI] [-f|--format table|protocol|csv|json]\n"
    "                     [--compare FRUEHER.json]\n"
    "\n"
    "Durchsucht jede nutzbare Adresse von ERSTE bis LETZTE (höchstens 65.536):\n"
    "Echo-Anfrage, MAC-Adresse, Erkennung der Qamo-Geräte. Statt ERSTE LETZTE ein\n"
    "BLOCK wie 192.168.1.0/24: seine Hosts ohne Netz- und Broadcast-Adresse (/31:\n"
    "beide, /32: die eine). Ohne Bereich: das /24 der ersten Adresse dieses PCs\n"
    "(.1 bis .254), wie das Fenster es vorschlägt.\n"
    "\n"
    "  -N, --names          Gerätenamen holen: Rückwärtsauflösung (DNS), sonst\n"
    "                       das Gerät selbst fragen (NetBIOS UDP 137, mDNS UDP\n"
    "                       5353, zusammen höchstens 300 ms); die Spalte Quelle\n"
    "                       nennt die Herkunft des Namens\n"
    "  -s, --service        Zelto-Service-Port 60117 testen\n"
    "  -P, --parallel       alle Adressen zugleich testen (ein /24 in etwa einer\n"
    "                       halben Sekunde) statt eine nach der anderen; dieselben\n"
    "                       Ergebnisse\n"
    "      --rate N         mit --parallel höchstens N ARP-Anfragen je Sekunde\n"
    "                       (Vorgabe 2000, höchstens 10000)\n"
    "  -S, --show LISTE     welche Zeilen die Ausgabe zeigt: reachable = erreichbare,\n"
    "                       free = derzeit freie, devices = nur erreichbare\n"
    "                       Qamo-Geräte (Vorgabe: reachable in der Tabelle,\n"
    "                       sonst reachable,free)\n"
    "  -o, --output DATEI   das Ergebnis als Datei schreiben statt auf die\n"
    "                       Standardausgabe (\"-\"; protocol: Windows-1252, CR LF);\n"
    "                       ersetzt nur eine gewöhnliche Datei, nie einen Link, ein\n"
    "                       Gerät, eine FIFO oder ein Verzeichnis\n"
    "  -f, --format FORMAT  table (Vorgabe auf einem Terminal: ausgerichtete Spalten\n"
    "                       und eine Zusammenfassung), protocol (Vorgabe in Pipes\n"
    "                       und Dateien), csv (RFC 4180, UTF-8) oder json (UTF-8);\n"
    "                       table, csv und json mit dem Hersteller jeder MAC-Adresse\n"
    "                       (aus QAMO_IP_IEEE_DATA: gewöhnliche Dateien bis 32 MB)\n"
    "      --compare DATEI  mit einem früheren Ergebnis (--format json) eines\n"
    "                       überlappenden Bereichs vergleichen: nach dem Ergebnis\n"
    "                       eine Zeile je Host, der neu, weg oder geändert ist (MAC,\n"
    "                       Name, Service); bei json stehen sie unter \"comparison\",\n"
    "                       bei csv auf der Standardfehlerausgabe. Nur eine\n"
    "                       gewöhnliche Datei bis 48 MB (ein /16 mit Namen braucht\n"
    "                       rund 30 MB), höchstens 65536 Hosts mit je höchstens 32\n"
    "                       Einträgen, höchstens 8 Ebenen tief verschachtelt.\n"
    "                       Exit-Status wie bei diff: 0 unverändert, 1 Änderungen\n"
    "\n"
    "Kurze Optionen lassen sich zusammenfassen: -NsP. Fortschritt (\"Teste IP: ...\")\n"
    "nur auf der Standardfehlerausgabe, wenn sie ein Terminal ist. Strg-C bricht\n"
    "sofort ab (eine laufende Namensauflösung wird noch beendet): dann wird kein\n"
    "(unvollständiges) Ergebnis ausgegeben.\n";

constexpr const char kFreeHelp[] =
    "Aufruf: qamo-ip free ANZAHL [-b|--base ADRESSE] [-N|--names] [-s|--service]\n"
    "                    [-P|--parallel [--rate N]] [-S|--show reachable,free,devices]\n"
    "                    [-o|--output DATEI] [-f|--format table|protocol|csv|json]\n"
    "\n"
    "Sucht ANZAHL (1 bis 254) freie Adressen im /24-Netz der ersten Adresse dieses\n"
    "PCs oder der mit --base angegebenen: erst aufwärts bis .254, dann abwärts bis .1;\n"
    "gibt es weniger freie, endet die Suche mit denen, die es gibt.\n"
    "\n"
    "  -b, --base ADRESSE   von dieser Adresse aus suchen\n"
    "  -N, --names          Gerätenamen holen: Rückwärtsauflösung (DNS), sonst\n"
    "                       das Gerät selbst fragen (NetBIOS, mDNS)\n"
    "  -s, --service        Zelto-Service-Port 60117 testen\n"
    "  -P, --parallel       die Kandidaten in Gruppen zugleich testen statt einzeln;\n"
    "                       dieselben freien Adressen\n"
    "      --rate N         mit --parallel höchstens N ARP-Anfragen je Sekunde\n"
    "                       (Vorgabe 2000, höchstens 10000)\n"
    "  -S, --show LISTE     welche Zeilen die Ausgabe zeigt (Vorgabe: reachable,free)\n"
    "  -o, --output DATEI   das Ergebnis als Datei schreiben statt auf die\n"
    "                       Standardausgabe (\"-\"), wie bei scan\n"
    "  -f, --format FORMAT  table, protocol, csv oder json, wie bei scan\n"
    "\n"
    "Ausgabe wie bei scan: auf einem Terminal eine Tabelle, sonst der Protokolltext.\n";

// One text serves both platforms, so it has to say itself what holds only on Linux (--passive,
// listening through the helper) and what Windows does instead (reading the neighbour table).
// Ctrl-C is the ordinary end of a watch, hence status 0 here and not the 130 of the general help.
// "weg" comes from a sweep without an answer, which is why --passive, having no sweeps, can never
// report it. Only table and json are offered as formats.
constexpr const char kWatchHelp[] =
    "Aufruf: qamo-ip watch [ERSTE LETZTE | BLOCK] [-i|--interval S] [--passive]\n"
    "                      [--rate N] [-f|--format table|json]\n"
    "\n"
    "Beobachtet das Netz, bis Strg-C (Exit-Status 0): durchsucht den Bereich (ohne\n"
    "Bereich: das /24 dieses PCs) alle S Sekunden erneut (parallel) und hört\n"
    "dazwischen mit, was Geräte von sich melden: ARP-Proben und -Ankündigungen,\n"
    "Gratuitous ARP, DHCP DISCOVER/REQUEST mit gewünschter Adresse, Hostname und\n"
    "Herstellerkennung. Eine Zeile je Ereignis, durch Tabulatoren getrennt:\n"
    "Uhrzeit, neu/weg/geändert, IP, MAC, Hersteller, \"Gerät\" für ein Qamo-Gerät,\n"
    "Name, wie gesehen (Sweep, ARP, DHCP, Nachbartabelle), Hinweis (\"neue Adresse\",\n"
    "\"möglicher Adresskonflikt\", \"außerhalb der Netze dieses PCs\", \"Service\n"
    "offen\"). Ein Gerät mit einer Adresse außerhalb der Netze dieses PCs bekommt\n"
    "zusätzlich einen Satz auf der Standardfehlerausgabe, welche Adresse der PC\n"
    "braucht, um es zu erreichen. Neue Qamo-Geräte werden auf den Zelto-Service\n"
    "getestet. \"weg\" heißt: der nächste Sweep bekam keine Antwort mehr.\n"
    "\n"
    "  -i, --interval S     Sekunden zwischen zwei Sweeps (Vorgabe 5, 1 bis 3600)\n"
    "      --passive        nur mithören, nichts senden (kein Sweep, kein\n"
    "                       Service-Test, daher nie \"weg\"); nur unter Linux\n"
    "      --rate N         höchstens N ARP-Anfragen je Sekunde (Vorgabe 2000)\n"
    "  -f, --format FORMAT  table (Vorgabe: Zeilen wie oben) oder json (ein\n"
    "                       JSON-Objekt je Zeile)\n"
    "\n"
    "Linux: das Mithören übernimmt der Hilfsprozess qamo-ip-probe (nur ARP- und\n"
    "DHCP-Rahmen, kein Promiscuous-Modus). Windows: kein Mithören ohne\n"
    "Mitschnitt-Treiber, daher kein --passive. Zwischen den Sweeps liest qamo-ip\n"
    "etwa jede Sekunde die Nachbartabelle dieses PCs und meldet, was darin neu\n"
    "erreichbar ist oder eine andere MAC hat (\"Nachbartabelle\"). Darin steht ein\n"
    "Gerät nur, wenn der PC selbst mit ihm Rahmen getauscht hat (Sweep,\n"
    "Verbindung, eine ARP-Anfrage des Geräts an den PC). ARP-Proben,\n"
    "Ankündigungen und DHCP-Anfragen sieht Windows nicht: ein Gerät, das nur DHCP\n"
    "anfragt oder eine Adresse außerhalb der Netze des PCs hat, erscheint dort\n"
    "erst, wenn es im Bereich antwortet.\n";

}  // namespace

// Each call copies the constant into a new string, which the caller owns. The switch has no
// default, so compilers that check enumerations can warn when a new command has no help text.
std::string HelpText(CliCommand command) {
    switch (command) {
    case CliCommand::Addresses:
        return kAddressesHelp;
    case CliCommand::Servers:
        return kServersHelp;
    case CliCommand::Scan:
        return kScanHelp;
    case CliCommand::Free:
        return kFreeHelp;
    case CliCommand::Watch:
        return kWatchHelp;
    case CliCommand::None:
        break;
    }
    // Reached for None, and for a value that matches no case, so the function returns a text in
    // every case.
    return kGeneralHelp;
}

// The leading std::string makes the + operators append text; two bare literals cannot be added.
// The line feed is part of the result, unlike in UsageHint.
std::string VersionText() { return std::string("qamo-ip ") + QAMO_IP_VERSION + "\n"; }

// Returns the line without a line feed, so the caller has to end it. For Watch the result is
// "Hilfe: qamo-ip watch --help".
std::string UsageHint(CliCommand command) {
    // Without a command there is no name to put before --help, so this case shows the general call
    // as well.
    if (command == CliCommand::None) return "Aufruf: qamo-ip [BEFEHL [OPTIONEN]]   Hilfe: qamo-ip --help";
    return std::string("Hilfe: qamo-ip ") + CommandName(command) + " --help";
}

}  // namespace qamo
