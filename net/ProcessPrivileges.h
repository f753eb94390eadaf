// What qamo-ip does first in main(), before it reads any input and long
// before any Qt code runs: it makes sure that standard input, output and error
// are open (so that no socket can land on descriptor 1 and receive the
// protocol), and it narrows the capabilities the binary was started with.
//
// The window and the command line keep no capability at all and hold no raw
// or packet socket: the probe helper (qamo-ip-probe, the only file the package
// gives CAP_NET_RAW) sends their echo and ARP requests. Qt loads plugins from
// folders the user can name (QT_PLUGIN_PATH, ...), so whatever privilege the
// process was started with goes before the QApplication exists; started by
// root through sudo, the window and the command line first start their
// helpers and then become the user who called sudo, before they read a
// variable, a file or a path.
#pragma once

#include <string>

namespace qamo {

// Opens /dev/null on any of the descriptors 0, 1 and 2 that is closed.
// Returns true when descriptor 1 (standard output) was closed: whatever the
// program prints there is then lost and must count as a failure.
bool ReserveStandardDescriptors();

// Keeps CAP_NET_RAW in the permitted and effective sets when the process has
// it, and drops every other capability from every set (the bounding set too
// when the process may change it, as root may). False with error set when the
// kernel refused.
bool KeepOnlyRawSocketCapability(std::string& error);

// True when the process holds any capability in its permitted set.
bool HoldsAnyCapability();

// Under sudo (real and effective user root, SUDO_UID and SUDO_GID set to
// another user): becomes that user, with that user's groups, for good, and
// checks that root cannot be had back. Returns true and does nothing when the
// process was not started so. False with error set when a step failed; the
// caller must then not go on.
bool BecomeSudoInvoker(std::string& error);

// Drops every capability from every set, for good: nothing can be raised
// again, and a program started later (the text editor) gets none, also when
// this process runs as root. False with error set when the kernel refused;
// the caller must then not go on.
bool DropAllCapabilities(std::string& error);

}  // namespace qamo
