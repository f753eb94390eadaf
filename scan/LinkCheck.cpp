/*
 * Judges two snapshots of an interface's link state and words the messages about them; it keeps
 * nothing between calls.
 */
#include "scan/LinkCheck.h"

namespace qamo {

bool LinkLostDuring(const LinkState& before, const LinkState& after) {
    if (!before.known) return false;
    // A link that dropped and returned shows a carrier in both snapshots; only the counter, say 4
    // before and 6 after, reveals it.
    return !before.carrier || !after.known || !after.carrier || after.carrierChanges != before.carrierChanges;
}

bool HasNoLink(const LinkState& state) { return state.known && !state.carrier; }

std::string NoLinkText(const LinkState& state) {
    return "Netzwerkverbindung (" + state.interfaceName + ") unterbrochen: nichts gesendet";
}

std::string LinkLostText(const LinkState& before) {
    return "Netzwerkverbindung (" + before.interfaceName +
           ") während der Suche unterbrochen: Ergebnis nicht zuverlässig";
}

}  // namespace qamo
