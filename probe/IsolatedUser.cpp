/*
 * Finds a numeric id that nothing on this machine uses. PickIsolatedId derives candidates from the
 * process id and puts each to its taken callback; IdTakenHere is the answer for the real machine,
 * drawn from the account and group databases, the subordinate id files and a walk over /proc.
 * Reading and parsing are kept apart: InSubordinateRange and StatusNamesId see only text that was
 * fetched before.
 */
#include "probe/IsolatedUser.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <sstream>
#include <string>

namespace qamo::probe {
namespace {

// The file's text; what could be read of it when reading fails (a process
// that ends while its status is read).
std::string FileText(const char* path) {
    std::string text;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            // End of file and every error but EINTR end the loop; an interrupted read is tried
            // again.
            break;
        }
    }
    ::close(fd);
    return text;
}

bool ParseNumber(std::string_view text, std::uint64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "12a" stops before its end, and "self" or an empty text
    // fails at once.
    return error == std::errc() && end == text.data() + text.size();
}

// True when a "Uid:" or "Gid:" line of /proc/PID/status names id.
bool StatusNamesId(const std::string& status, uid_t id) {
    std::istringstream lines(status);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("Uid:", 0) != 0 && line.rfind("Gid:", 0) != 0) continue;
        std::istringstream fields(line.substr(4));
        std::uint64_t value = 0;
        // Such a line lists several ids (real, effective, saved, file system); one match among
        // them is enough.
        while (fields >> value)
            if (value == id) return true;
    }
    return false;
}

bool AnyProcessHas(uid_t id) {
    DIR* proc = ::opendir("/proc");
    if (!proc) return true;  // cannot tell: not this one
    bool found = false;
    while (const dirent* entry = ::readdir(proc)) {
        std::uint64_t pid = 0;
        if (!ParseNumber(entry->d_name, pid)) continue;
        const std::string path = std::string("/proc/") + entry->d_name + "/status";
        if (StatusNamesId(FileText(path.c_str()), id)) {
            found = true;
            break;
        }
    }
    ::closedir(proc);
    return found;
}

}  // namespace

std::optional<uid_t> PickIsolatedId(pid_t pid, const std::function<bool(uid_t)>& taken) {
    constexpr std::uint64_t kPidSpan = std::uint64_t{1} << 22;
    for (int step = 0; step < kIsolatedIdTries; ++step) {
        // With pid 1000 the offsets are 1000, then 4195304, and so on. Two pids below 2^22 differ
        // at every step, so helpers that start together do not try the same id at the same step.
        // The remainder keeps each id below kIsolatedIdFirst + kIsolatedIdSpan.
        const std::uint64_t offset = (static_cast<std::uint64_t>(pid) + step * kPidSpan) % kIsolatedIdSpan;
        const auto id = static_cast<uid_t>(kIsolatedIdFirst + offset);
        if (!taken(id)) return id;
    }
    return std::nullopt;
}

bool InSubordinateRange(std::string_view fileText, uid_t id) {
    while (!fileText.empty()) {
        const std::size_t end = fileText.find('\n');
        std::string_view line = fileText.substr(0, end);
        // Cut off before the line is examined, so that each continue below goes on with the next
        // line; a last line without a newline empties the text and ends the loop.
        fileText.remove_prefix(end == std::string_view::npos ? fileText.size() : end + 1);
        const std::size_t second = line.find(':');
        if (second == std::string_view::npos) continue;
        line.remove_prefix(second + 1);
        const std::size_t third = line.find(':');
        if (third == std::string_view::npos) continue;
        std::uint64_t first = 0;
        std::uint64_t count = 0;
        if (!ParseNumber(line.substr(0, third), first) || !ParseNumber(line.substr(third + 1), count))
            continue;
        // The subtraction comes after id >= first, so it cannot wrap, and no sum first + count can
        // overflow. "name:100000:65536" covers 100000 to 165535; a count of 0 covers nothing.
        if (id >= first && id - first < count) return true;
    }
    return false;
}

bool IdTakenHere(uid_t id) {
    // The first yes ends the chain, so the walk over all processes runs only when the other
    // sources do not know the id.
    return ::getpwuid(id) != nullptr || ::getgrgid(static_cast<gid_t>(id)) != nullptr ||
           InSubordinateRange(FileText("/etc/subuid"), id) ||
           InSubordinateRange(FileText("/etc/subgid"), id) || AnyProcessHas(id);
}

}  // namespace qamo::probe
