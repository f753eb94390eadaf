#include "platform/OutputFile.h"

#include "net/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace qamo {

namespace {

std::string SystemText(int code) { return std::strerror(code); }

// The target as an open folder and a name inside it: every later step works
// relative to the folder, so that a folder renamed or replaced meanwhile
// cannot redirect the file.
struct Target {
    UniqueFd folder;
    struct stat folderStatus {};
    std::string name;
};

bool OpenTarget(const std::filesystem::path& path, Target& target, std::string& error) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    target.name = path.filename().string();
    if (target.name.empty() || target.name == "." || target.name == "..") {
        error = "ist ein Verzeichnis";
        return false;
    }
    target.folder.Reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!target.folder || ::fstat(target.folder.Get(), &target.folderStatus) != 0) {
        error = errno == ENOENT || errno == ENOTDIR
                    ? "das Verzeichnis fehlt"
                    : "das Verzeichnis ist nicht lesbar: " + SystemText(errno);
        return false;
    }
    return true;
}

// What is at the target's name now, without following a link: empty when the
// name may be (re)placed; mode is then the mode the new file gets.
std::string ExistingProblem(const Target& target, mode_t& mode) {
    mode = 0600;
    struct stat existing {};
    if (::fstatat(target.folder.Get(), target.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return {};
        return "ist nicht prüfbar: " + SystemText(errno);
    }
    if (S_ISLNK(existing.st_mode)) return "ist ein symbolischer Link (wird nicht verfolgt)";
    if (S_ISDIR(existing.st_mode)) return "ist ein Verzeichnis";
    if (!S_ISREG(existing.st_mode)) return "ist keine gewöhnliche Datei (Gerät, FIFO oder Socket)";
    // In a sticky folder that others may write to, a file of a third user may
    // have been planted there for this process to overwrite.
    const struct stat& folder = target.folderStatus;
    const bool sharedSticky = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & (S_IWOTH | S_IWGRP)) != 0;
    if (sharedSticky && existing.st_uid != ::geteuid() && existing.st_uid != folder.st_uid)
        return "gehört einem anderen Benutzer in einem gemeinsamen Verzeichnis (Sticky-Bit)";
    mode = existing.st_mode & 07777;
    return {};
}

// A temporary file beside the target, removed again by its destructor unless
// it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const Target& target) : m_folder(target.folder.Get()) {
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = "." + target.name + "." + std::to_string(random() % 1000000000u) + ".tmp";
            // mode 0600 until the write is complete; fchmod sets the final one.
            m_fd.Reset(
                ::openat(m_folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (m_fd) {
                m_name = std::move(name);
                return;
            }
            if (errno != EEXIST) return;
        }
    }
    ~TemporaryFile() {
        if (!m_name.empty()) ::unlinkat(m_folder, m_name.c_str(), 0);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Fd() const { return m_fd.Get(); }
    int Close() { return m_fd.Close(); }
    bool RenameTo(const std::string& name) {
        if (::renameat(m_folder, m_name.c_str(), m_folder, name.c_str()) != 0) return false;
        m_name.clear();
        return true;
    }

private:
    int m_folder;
    UniqueFd m_fd;
    std::string m_name;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::string OutputTargetProblem(const std::filesystem::path& path) {
    Target target;
    std::string problem;
    if (!OpenTarget(path, target, problem)) return problem;
    mode_t mode = 0;
    problem = ExistingProblem(target, mode);
    if (!problem.empty()) return problem;
    if (::faccessat(target.folder.Get(), ".", W_OK | X_OK, AT_EACCESS) != 0)
        return "das Verzeichnis ist nicht beschreibbar";
    return {};
}

bool WriteOutputFile(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
    Target target;
    if (!OpenTarget(path, target, error)) return false;
    mode_t mode = 0600;
    error = ExistingProblem(target, mode);
    if (!error.empty()) return false;

    TemporaryFile temporary(target);
    if (temporary.Fd() < 0) {
        error = "temporäre Datei nicht anlegbar: " + SystemText(errno);
        return false;
    }
    const auto fail = [&](const char* what) {
        error = std::string(what) + ": " + SystemText(errno);
        return false;
    };
    if (mode != 0600 && ::fchmod(temporary.Fd(), mode) != 0) return fail("Rechte nicht setzbar");
    if (!WriteAll(temporary.Fd(), bytes)) return fail("Schreiben fehlgeschlagen");
    if (::fsync(temporary.Fd()) != 0 && errno != EINVAL) return fail("Schreiben fehlgeschlagen");
    if (temporary.Close() != 0) return fail("Schreiben fehlgeschlagen");
    // The name is checked once more right before the rename: what was put
    // there during the write (a link, a FIFO) is not replaced either.
    error = ExistingProblem(target, mode);
    if (!error.empty()) return false;
    if (!temporary.RenameTo(target.name)) return fail("Umbenennen fehlgeschlagen");
    return true;
}

}  // namespace qamo
