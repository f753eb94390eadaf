/*
 * Reads a whole regular file into a string, within a size limit and with a way to stop. The path
 * is opened once, and the type and size checks and the reading all use that descriptor. The size
 * is tested before reading and again after each chunk, because the file can grow in between.
 */
#include "platform/InputFile.h"

#include "net/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace qamo {

namespace {

constexpr std::size_t kChunkBytes = 1 << 20;

}  // namespace

// Whole megabytes, rounded down: 1,500,000 bytes give "1 MB".
std::string MegabyteText(std::uintmax_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MB"; }

// After a false return, text may hold part of the content or padding and must not be used.
bool ReadInputFile(const std::filesystem::path& path, std::uintmax_t maxBytes, std::stop_token stop,
                   std::string& text, std::string& error) {
    text.clear();
    // O_NONBLOCK: opening a FIFO must not wait for a writer; the type is
    // checked on the open descriptor, so nothing can be swapped in between.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
        error = errno == ENOENT ? "kann nicht gelesen werden (nicht vorhanden)" : "kann nicht gelesen werden";
        return false;
    }
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0) {
        error = "kann nicht gelesen werden";
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        error = "ist ein Verzeichnis";
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        error = "ist keine gewöhnliche Datei (Gerät, FIFO oder Socket)";
        return false;
    }
    if (static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
        error = "ist zu groß (höchstens " + MegabyteText(maxBytes) + ")";
        return false;
    }
    // The reported size only sets the capacity; the loop reads until end of file, whatever size
    // was reported.
    text.reserve(static_cast<std::size_t>(status.st_size));
    std::size_t chunk = kChunkBytes;
    while (true) {
        if (stop.stop_requested()) {
            error = "wurde nicht fertig gelesen (abgebrochen)";
            return false;
        }
        // had never exceeds maxBytes here, so the chunk is at least one byte. With maxBytes 10 the
        // first read asks for 11, and getting 11 proves the file too large.
        const std::size_t had = text.size();
        // One byte more than allowed shows a file that grew meanwhile.
        chunk = static_cast<std::size_t>(std::min<std::uintmax_t>(kChunkBytes, maxBytes + 1 - had));
        text.resize(had + chunk);
        const ssize_t got = ::read(fd.Get(), text.data() + had, chunk);
        if (got < 0 && errno == EINTR) {
            // Drops the space added for the interrupted read; otherwise its zero bytes would stay
            // in the text.
            text.resize(had);
            continue;
        }
        if (got < 0) {
            error = "kann nicht gelesen werden";
            return false;
        }
        text.resize(had + static_cast<std::size_t>(got));
        if (got == 0) return true;
        if (text.size() > maxBytes) {
            error = "ist zu groß (höchstens " + MegabyteText(maxBytes) + ")";
            return false;
        }
    }
}

}  // namespace qamo
