// What qamo-ip does first in main(), before it reads any input and long
// before any Qt code runs: it makes sure that standard input, output and error
// are open (so that no socket can land on descriptor 1 and receive the
// protocol), and it narrows the capabilities the binary was started with.
//
// The package gives the binary CAP_NET_RAW. The command line keeps only that
// capability. The window keeps none at all: Qt loads plugins from folders the
// user can name (QT_PLUGIN_PATH, ...), so it opens the raw sockets it will need
// first (net/RawSockets.h) and then drops every capability for good, before
// the QApplication exists.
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

// Drops every capability from every set, for good: nothing can be raised
// again, and a program started later (the text editor) gets none, also when
// this process runs as root. False with error set when the kernel refused;
// the caller must then not go on.
bool DropAllCapabilities(std::string& error);

}  // namespace qamo
