// Whether a search ran on a link that stayed up. A link that goes down during
// a search makes every address after it look free; the window and the
// command line compare the link state of the PC's interface before and after
// the search and then say that the result is not reliable.
#pragma once

#include "net/Probes.h"

#include <string>

namespace qamo {

// True when the search cannot be trusted: the interface had no carrier at
// the start or at the end, went away, or lost its carrier in between (the
// change counter moved). Nothing is claimed when the state was not known.
bool LinkLostDuring(const LinkState& before, const LinkState& after);

// True when the interface is known to have no link (no carrier): nothing
// sent on it could be answered.
bool HasNoLink(const LinkState& state);

// "Netzwerkverbindung (eth0) unterbrochen: nichts gesendet"
std::string NoLinkText(const LinkState& state);

// The mark after an address of this PC whose adapter has no link.
inline constexpr char kNoLinkMark[] = " (keine Verbindung)";

// "Netzwerkverbindung (eth0) während der Suche unterbrochen: Ergebnis nicht zuverlässig"
std::string LinkLostText(const LinkState& before);

}  // namespace qamo
