// Writes the --output file of the command line so that it is either complete
// or not there at all: the bytes go into a temporary file in the same folder,
// which replaces the target by rename only once everything was written. A
// new file gets mode 0600 (the LAN inventory is nobody else's business); a
// file that existed keeps its mode. A symbolic link at the path is followed,
// so the link stays and its target is replaced.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qamo {

// False with error set (a German text) when the file could not be written;
// the target is then unchanged and no temporary file is left.
bool WriteOutputFile(const std::filesystem::path& path, std::string_view bytes, std::string& error);

}  // namespace qamo
