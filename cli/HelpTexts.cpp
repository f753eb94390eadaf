#include "cli/HelpTexts.h"

#ifndef QAMO_IP_VERSION
#define QAMO_IP_VERSION "unbekannt"
#endif

namespace qamo {

namespace {

constexpr const char kGeneralHelp[] =
    "Aufruf: qamo-ip [BEFEHL [OPTIONEN]]\n"
    "\n"
    "Ohne Befehl öffnet qamo-ip das Fenster. Mit einem Befehl läuft es ohne Fenster\n"
    "(auch über SSH) und schreibt das Ergebnis auf die Standardausgabe.\n"
    "\n"
    "Befehle:\n"
    "  addresses            IPv4-Adressen dieses PCs mit MAC und Rechnername\n"
    "  servers              Test der Varno-, Ostrum- und Download-Server\n"
    "  scan ERSTE LETZTE    IP-Bereich durchsuchen\n"
    "  free ANZAHL          freie IP-Adressen suchen\n"
    "\n"
    "Optionen:\n"
    "  -h, --help           diese Hilfe (auch nach einem Befehl: qamo-ip scan --help)\n"
    "  -V, --version        Version ausgeben\n"
    "\n"
    "Exit-Status: 0 in Ordnung, 1 Ergebnis nicht in Ordnung oder Fehler beim Lauf,\n"
    "2 falsche Eingabe (nichts wird gesendet), 3 keine Berechtigung für Echo-Anfragen,\n"
    "130 mit Strg-C abgebrochen (143 bei SIGTERM).\n"
    "\n"
    "Strg-C beendet einen Lauf sofort, auch mitten in einer Echo-Anfrage oder einem\n"
    "Verbindungsaufbau. Nur eine laufende Namensauflösung (--names) lässt sich nicht\n"
    "unterbrechen und wird erst zu Ende geführt; ein zweites Strg-C beendet qamo-ip\n"
    "dann sofort.\n";

constexpr const char kAddressesHelp[] =
    "Aufruf: qamo-ip addresses [--format protocol|csv|json]\n"
    "\n"
    "Gibt die IPv4-Adressen dieses PCs aus, eine je Zeile, durch Tabulatoren getrennt:\n"
    "Adresse, MAC-Adresse des Adapters (leer, wenn unbekannt), Rechnername.\n"
    "Mit --format csv oder json maschinenlesbar, mit dem Hersteller der MAC-Adresse.\n";

constexpr const char kServersHelp[] =
    "Aufruf: qamo-ip servers [--profile Public|Priv192|Prot194] [--format protocol|csv|json]\n"
    "\n"
    "Testet den Varno-, den Ostrum- und den Download-Dienst des Profils (ohne\n"
    "--profile: Public) mit je einer Echo-Anfrage und einer TCP-Verbindung zum Port.\n"
    "Eine Zeile je Dienst mit den Texten des Fensters, z. B. \"Varno Port 9553 IO\"\n"
    "oder \"Ostrum ERROR\". --format csv oder json: maschinenlesbar (siehe README).\n"
    "\n"
    "Exit-Status 0, wenn alle drei Dienste IO melden, sonst 1.\n";

constexpr const char kScanHelp[] =
    "Aufruf: qamo-ip scan ERSTE LETZTE [--names] [--service] [--parallel]\n"
    "                     [--show reachable,free,devices] [--output DATEI]\n"
    "                     [--format protocol|csv|json] [--compare FRUEHER.json]\n"
    "\n"
    "Durchsucht jede nutzbare Adresse von ERSTE bis LETZTE (höchstens 65.536):\n"
    "Echo-Anfrage, MAC-Adresse, Erkennung der Qamo-Geräte.\n"
    "\n"
    "  --names          Gerätenamen holen (Rückwärtsauflösung)\n"
    "  --service        Zelto-Service-Port testen\n"
    "  --parallel       alle Adressen zugleich testen (ein /24 in etwa einer\n"
    "                   halben Sekunde) statt eine nach der anderen; dieselben\n"
    "                   Ergebnisse\n"
    "  --rate N         mit --parallel höchstens N ARP-Anfragen je Sekunde\n"
    "                   (Vorgabe 2000, höchstens 10000)\n"
    "  --show LISTE     welche Zeilen das Protokoll zeigt (Vorgabe: reachable,free):\n"
    "                   reachable = erreichbare, free = derzeit freie,\n"
    "                   devices = nur erreichbare Qamo-Geräte\n"
    "  --output DATEI   das Protokoll als Datei schreiben (Windows-1252, CR LF),\n"
    "                   statt es auf die Standardausgabe zu geben\n"
    "  --format FORMAT  protocol (Vorgabe), csv (RFC 4180, UTF-8) oder json\n"
    "                   (UTF-8), mit dem Hersteller jeder MAC-Adresse; gilt auch\n"
    "                   für --output\n"
    "  --compare DATEI  mit einem früheren Ergebnis (--format json) eines\n"
    "                   überlappenden Bereichs vergleichen: nach dem Ergebnis eine\n"
    "                   Zeile je Host, der neu, weg oder geändert ist (MAC, Name,\n"
    "                   Service); bei json stehen sie unter \"comparison\", bei csv\n"
    "                   auf der Standardfehlerausgabe\n"
    "\n"
    "Ausgabe: der Protokolltext (UTF-8, LF) auf die Standardausgabe. Fortschritt\n"
    "(\"Teste IP: ...\") nur auf der Standardfehlerausgabe, wenn sie ein Terminal ist.\n"
    "Strg-C bricht sofort ab (eine laufende Namensauflösung wird noch beendet):\n"
    "dann wird kein (unvollständiges) Protokoll ausgegeben.\n";

constexpr const char kFreeHelp[] =
    "Aufruf: qamo-ip free ANZAHL [--base ADRESSE] [--names] [--service] [--parallel]\n"
    "                    [--show reachable,free,devices] [--output DATEI]\n"
    "                    [--format protocol|csv|json]\n"
    "\n"
    "Sucht ANZAHL (1 bis 254) freie Adressen im /24-Netz der ersten Adresse dieses\n"
    "PCs oder der mit --base angegebenen: erst aufwärts bis .254, dann abwärts bis .1;\n"
    "gibt es weniger freie, endet die Suche mit denen, die es gibt.\n"
    "\n"
    "  --base ADRESSE   von dieser Adresse aus suchen\n"
    "  --names          Gerätenamen holen (Rückwärtsauflösung)\n"
    "  --service        Zelto-Service-Port testen\n"
    "  --parallel       die Kandidaten in Gruppen zugleich testen statt einzeln;\n"
    "                   dieselben freien Adressen\n"
    "  --rate N         mit --parallel höchstens N ARP-Anfragen je Sekunde\n"
    "                   (Vorgabe 2000, höchstens 10000)\n"
    "  --show LISTE     welche Zeilen das Protokoll zeigt (Vorgabe: reachable,free)\n"
    "  --output DATEI   das Protokoll als Datei schreiben (Windows-1252, CR LF),\n"
    "                   statt es auf die Standardausgabe zu geben\n"
    "  --format FORMAT  protocol (Vorgabe), csv oder json, wie bei scan\n"
    "\n"
    "Ausgabe wie bei scan: der Protokolltext auf die Standardausgabe.\n";

}  // namespace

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
    case CliCommand::None:
        break;
    }
    return kGeneralHelp;
}

std::string VersionText() { return std::string("qamo-ip ") + QAMO_IP_VERSION + "\n"; }

std::string UsageHint(CliCommand command) {
    if (command == CliCommand::None) return "Aufruf: qamo-ip [BEFEHL [OPTIONEN]]   Hilfe: qamo-ip --help";
    return std::string("Hilfe: qamo-ip ") + CommandName(command) + " --help";
}

}  // namespace qamo
