// Creates the protocol file in the shared temporary directory without ever
// following or writing through a symbolic link, and deletes it again when its
// owner goes away. POSIX only.
//
// An entry of the same name is removed first with unlink, which removes a
// symbolic link itself and never its target. The file is then created anew
// with O_CREAT|O_EXCL|O_NOFOLLOW and mode 0600: if anything got (or stayed)
// in the way — a directory, another user's link in a sticky directory, a link
// planted between the two steps — creation fails and nothing is written. An
// older file that cannot be replaced is never shown instead of the new one.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace qamo {

class TemporaryProtocolFile {
public:
    // Writes bytes into directory/fileName as described above. On failure the
    // returned object is empty (!IsOpen()) and error says why.
    static TemporaryProtocolFile Create(const std::filesystem::path& directory, const std::string& fileName,
                                        std::string_view bytes, std::error_code& error);

    TemporaryProtocolFile() = default;
    TemporaryProtocolFile(TemporaryProtocolFile&& other) noexcept;
    TemporaryProtocolFile& operator=(TemporaryProtocolFile&& other) noexcept;
    TemporaryProtocolFile(const TemporaryProtocolFile&) = delete;
    TemporaryProtocolFile& operator=(const TemporaryProtocolFile&) = delete;

    // Deletes the file, unless the name now belongs to another file.
    ~TemporaryProtocolFile();

    bool IsOpen() const { return !m_path.empty(); }
    const std::filesystem::path& Path() const { return m_path; }

    // Deletes the file now (same rule as the destructor).
    void Remove();

private:
    TemporaryProtocolFile(std::filesystem::path path, dev_t device, ino_t inode)
        : m_path(std::move(path)), m_device(device), m_inode(inode) {}

    std::filesystem::path m_path;
    dev_t m_device = 0;  // identity of the file we created, so that the
    ino_t m_inode = 0;   // destructor never deletes a stranger's entry
};

}  // namespace qamo
