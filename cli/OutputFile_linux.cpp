/*
 * Resolves the target, chooses the mode, then fills, syncs and closes a temporary file before the
 * rename. Once that file exists, each error goes through fail, which removes it.
 */
#include "cli/OutputFile.h"

#include "net/UniqueFd.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace qamo {

bool WriteOutputFile(const std::filesystem::path& requested, std::string_view bytes, std::string& error) {
    std::error_code ignored;
    std::filesystem::path path = requested;
    if (std::filesystem::is_symlink(path, ignored)) {
        // Resolves the whole chain of links, because rename would otherwise replace the link
        // itself.
        const std::filesystem::path target = std::filesystem::canonical(path, ignored);
        if (!target.empty()) path = target;
    }
    mode_t mode = 0600;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) mode = existing.st_mode & 07777;

    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp creates the file with mode 0600.
    UniqueFd fd(::mkstemp(name.data()));
    if (!fd) {
        error = std::string("temporäre Datei nicht anlegbar: ") + std::strerror(errno);
        return false;
    }
    const std::string temporary(name.data());
    auto fail = [&](const char* what) {
        // The text is built before unlink, which may overwrite errno.
        error = std::string(what) + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    };
    if (mode != 0600 && ::fchmod(fd.Get(), mode) != 0) return fail("Rechte nicht setzbar");
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd.Get(), bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("Schreiben fehlgeschlagen");
        }
        // write may take fewer bytes than asked, so the loop goes on from what was accepted.
        written += static_cast<std::size_t>(n);
    }
    // EINVAL means that the file does not support syncing, which is no write error. Close is
    // checked too, as some file systems report a failed write only there.
    if (::fsync(fd.Get()) != 0 && errno != EINVAL) return fail("Schreiben fehlgeschlagen");
    if (fd.Close() != 0) return fail("Schreiben fehlgeschlagen");
    if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("Umbenennen fehlgeschlagen");
    return true;
}

}  // namespace qamo
