/*
 * Builds the German status and tooltip texts from plain counts, durations and addresses. The
 * functions keep no state; the sweep texts share two helpers, one for singular or plural and one
 * for seconds. Notes meant to follow another text bring their own leading " - " and are empty when
 * there is nothing to tell, so a caller can append them unconditionally.
 */
#include "scan/StatusTexts.h"

#include <cstdio>

namespace qamo {

std::string CountedStatusText(const std::string& status, std::size_t number, std::size_t total) {
    if (total == 0) return status;
    return status + " (" + std::to_string(number) + "/" + std::to_string(total) + ")";
}

// A source without a label gives an empty text rather than a bare "Quelle: ".
std::string NameSourceToolTip(NameSource source) {
    const std::string label = NameSourceLabel(source);
    return label.empty() ? std::string() : "Quelle: " + label;
}

namespace {

// Only 1 takes the singular; 0 gives "0 Adressen".
std::string Addresses(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " Adresse" : " Adressen");
}

// Seconds with one decimal and the German decimal comma: "0,6".
std::string Seconds(std::chrono::nanoseconds elapsed) {
    // One decimal, rounded: 640 ms becomes "0.6" and then "0,6". The loop changes nothing if the C
    // locale already writes a comma.
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", std::chrono::duration<double>(elapsed).count());
    std::string seconds = text;
    for (char& c : seconds)
        if (c == '.') c = ',';
    return seconds;
}

}  // namespace

std::string SweepProgressText(std::size_t total, std::size_t done, std::size_t reachable) {
    return "Teste " + Addresses(total) + ": " + std::to_string(done) + " fertig, " +
           std::to_string(reachable) + " erreichbar";
}

std::string SweepSummaryText(std::size_t total, std::chrono::nanoseconds elapsed, std::size_t reachable) {
    return Addresses(total) + " in " + Seconds(elapsed) + " s: " + std::to_string(reachable) + " erreichbar";
}

std::string FreeSweepSummaryText(std::size_t probed, std::chrono::nanoseconds elapsed, std::size_t free,
                                 std::size_t reachable) {
    return Addresses(probed) + " in " + Seconds(elapsed) + " s: " + std::to_string(free) + " frei, " +
           std::to_string(reachable) + " erreichbar";
}

std::string UnsentStatusText(std::size_t unsent) {
    return "Nachbartabelle dieses PCs voll: " + Addresses(unsent) +
           " konnten nicht gefragt werden (Ergebnis unbekannt)";
}

std::string ArpOnlyNoteText(const std::vector<std::string>& addresses) {
    if (addresses.empty()) return {};
    std::string text = addresses.size() == 1 ? " - antwortet auf ARP, nicht auf Ping: "
                                             : " - antworten auf ARP, nicht auf Ping: ";
    // The separator goes before every address but the first, so none trails at the end.
    for (std::size_t i = 0; i < addresses.size(); ++i) text += (i > 0 ? ", " : "") + addresses[i];
    return text;
}

std::string LossText(const SweepLoss& loss) {
    if (loss.answeredLate == 0) return {};
    // The noun and verb follow the total, not the late count: 1 late of 121 reads "1 von 121
    // Antworten kamen", while 1 of 1 reads "1 von 1 Antwort kam".
    return std::to_string(loss.answeredLate) + " von " + std::to_string(loss.answered) +
           (loss.answered == 1 ? " Antwort kam" : " Antworten kamen") +
           " erst auf eine Wiederholung (Pakete verloren), bis zu " + std::to_string(loss.maxTries) +
           " Versuche je Adresse";
}

std::string LossNoteText(const SweepLoss& loss) {
    const std::string text = LossText(loss);
    // The dash is added only to a non-empty text, so a sweep without late answers leaves the
    // status line as it was.
    return text.empty() ? text : " - " + text;
}

std::string ConflictText(const std::string& mac, const std::string& conflictMac) {
    // A first MAC that is not known shows as "?"; conflictMac is inserted as given.
    return "zwei MAC-Adressen antworten: " + (mac.empty() ? std::string("?") : mac) + " und " + conflictMac +
           " (Adresskonflikt oder ARP-Täuschung)";
}

}  // namespace qamo
