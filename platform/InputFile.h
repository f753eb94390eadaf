// The one reader of input files that users and other local users choose (the
// earlier result of --compare, the IEEE registry files of QAMO_IP_IEEE_DATA):
// only a regular file is read, never a FIFO, a device or a folder (a FIFO is
// opened without blocking and then refused), and only up to a size that fits
// its content, checked before the first byte is read. A stop request ends
// the read between two chunks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>

namespace qamo {

// The whole file in text; false with error set (a German text without the
// file name, "ist keine gewöhnliche Datei") when it is no regular file, larger
// than maxBytes, unreadable, or the read was stopped.
bool ReadInputFile(const std::filesystem::path& path, std::uintmax_t maxBytes, std::stop_token stop,
                   std::string& text, std::string& error);

// "48 MB", for messages about the limit.
std::string MegabyteText(std::uintmax_t bytes);

}  // namespace qamo
