// The one writer of result files (the command line's --output; the window's
// "Speichern unter…" is to use it too). A file is either complete or not
// there at all: the bytes go into a temporary file created beside the target,
// which replaces the target by rename only once everything was written.
// Only a regular file is ever replaced: a symbolic link, a folder, a device,
// a FIFO or a socket at the path is refused and left as it is, and so is a
// file of another user in a sticky world- or group-writable folder such as
// /tmp (the rule of the kernel's protected_regular). A new file gets mode
// 0600 (the LAN inventory is nobody else's business); a replaced file keeps
// its mode.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qamo {

// Why path may not be written, as a German text ("ist ein symbolischer
// Link"), or empty when it may. Checked before a long run so that it is not
// wasted; WriteOutputFile checks again when it writes.
std::string OutputTargetProblem(const std::filesystem::path& path);

// False with error set (a German text) when the file could not be written;
// the target is then unchanged and no temporary file is left.
bool WriteOutputFile(const std::filesystem::path& path, std::string_view bytes, std::string& error);

}  // namespace qamo
