/*
 * Gives a file the lifetime of the object that owns it. Create makes the file, records its device
 * and inode numbers and only then writes the bytes; Remove compares those numbers with what the
 * path names now before it unlinks. An empty path marks an object that owns nothing.
 */
#include "platform/ProtocolFile.h"

#include "net/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qamo {

namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take fewer bytes than offered: if 4 of 10 are written, the next turn offers
        // the remaining 6.
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            // A signal that interrupts the call before any byte is written is no failure, so the
            // same bytes are offered again.
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

TemporaryProtocolFile TemporaryProtocolFile::Create(const std::filesystem::path& directory,
                                                    const std::string& fileName, std::string_view bytes,
                                                    std::error_code& error) {
    error.clear();
    const std::filesystem::path path = directory / fileName;

    // Remove an older entry of that name (a link itself, never its target).
    // If it cannot be removed, O_EXCL below refuses it with EEXIST.
    ::unlink(path.c_str());

    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.Get() < 0) {
        error = LastError();
        return {};
    }
    // Asked of the descriptor, not the path, so the numbers belong to the file created above even
    // if the name has changed hands since.
    struct stat created {};
    if (::fstat(fd.Get(), &created) != 0) {
        // errno is read before unlink, which may overwrite it.
        error = LastError();
        ::unlink(path.c_str());
        return {};
    }
    // The owner exists before the first byte is written, so a failure below leaves no partial file
    // behind.
    TemporaryProtocolFile file(path, created.st_dev, created.st_ino);
    if (!WriteAll(fd.Get(), bytes) || ::fsync(fd.Get()) != 0 || fd.Close() != 0) {
        error = LastError();
        return {};  // file's destructor removes the partial file
    }
    return file;
}

TemporaryProtocolFile::TemporaryProtocolFile(TemporaryProtocolFile&& other) noexcept
    : m_path(std::move(other.m_path)), m_device(other.m_device), m_inode(other.m_inode) {
    // A moved-from path need not be empty; left filled, it would let the source's destructor
    // delete the file this object now owns.
    other.m_path.clear();
}

TemporaryProtocolFile& TemporaryProtocolFile::operator=(TemporaryProtocolFile&& other) noexcept {
    if (this != &other) {
        Remove();
        m_path = std::move(other.m_path);
        m_device = other.m_device;
        m_inode = other.m_inode;
        other.m_path.clear();
    }
    return *this;
}

TemporaryProtocolFile::~TemporaryProtocolFile() { Remove(); }

void TemporaryProtocolFile::Remove() {
    if (m_path.empty()) return;
    struct stat now {};
    // lstat describes a link itself, so a link placed under the name does not match, even one that
    // leads to our file.
    if (::lstat(m_path.c_str(), &now) == 0 && now.st_dev == m_device && now.st_ino == m_inode)
        ::unlink(m_path.c_str());
    m_path.clear();
}

}  // namespace qamo
