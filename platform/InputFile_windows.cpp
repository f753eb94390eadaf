/*
 * Reads a whole disk file into a string through a Win32 handle, within a size limit and with a way
 * to stop. Folders are sorted out by path first; type, size and content then come from the one
 * open handle. The limit is applied to the reported size and again to the bytes that really
 * arrive.
 */
#include "platform/InputFile.h"

#include <windows.h>

#include <algorithm>

namespace qamo {

namespace {

constexpr DWORD kChunkBytes = 1 << 20;

// Closes the file handle when the read ends.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) {}
    ~FileHandle() {
        if (m_handle != INVALID_HANDLE_VALUE) ::CloseHandle(m_handle);
    }
    // A copy would close the same handle a second time.
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

}  // namespace

std::string MegabyteText(std::uintmax_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MB"; }

bool ReadInputFile(const std::filesystem::path& path, std::uintmax_t maxBytes, std::stop_token stop,
                   std::string& text, std::string& error) {
    text.clear();
    std::error_code code;
    // CreateFileW fails on a folder opened this way, so testing first gives the more exact
    // message. If the test itself fails it yields false, and the open below reports the reason.
    if (std::filesystem::is_directory(path, code)) {
        error = "ist ein Verzeichnis";
        return false;
    }
    // Sharing for writing lets a file be read that another program still has open for writing.
    const FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        const DWORD reason = ::GetLastError();
        error = reason == ERROR_FILE_NOT_FOUND || reason == ERROR_PATH_NOT_FOUND
                    ? "kann nicht gelesen werden (nicht vorhanden)"
                    : "kann nicht gelesen werden";
        return false;
    }
    LARGE_INTEGER size{};
    if (::GetFileType(file.Get()) != FILE_TYPE_DISK || !::GetFileSizeEx(file.Get(), &size)) {
        error = "ist keine gewöhnliche Datei (Gerät oder Pipe)";
        return false;
    }
    if (static_cast<std::uintmax_t>(size.QuadPart) > maxBytes) {
        error = "ist zu groß (höchstens " + MegabyteText(maxBytes) + ")";
        return false;
    }
    text.reserve(static_cast<std::size_t>(size.QuadPart));
    while (true) {
        if (stop.stop_requested()) {
            error = "wurde nicht fertig gelesen (abgebrochen)";
            return false;
        }
        // had is at most maxBytes here, so at least one byte is requested; the extra byte beyond
        // the limit reveals a file that has grown.
        const std::size_t had = text.size();
        const DWORD chunk = static_cast<DWORD>(std::min<std::uintmax_t>(kChunkBytes, maxBytes + 1 - had));
        text.resize(had + chunk);
        DWORD got = 0;
        if (!::ReadFile(file.Get(), text.data() + had, chunk, &got, nullptr)) {
            error = "kann nicht gelesen werden";
            return false;
        }
        text.resize(had + got);
        // A successful read of zero bytes marks the end of the file.
        if (got == 0) return true;
        if (text.size() > maxBytes) {
            error = "ist zu groß (höchstens " + MegabyteText(maxBytes) + ")";
            return false;
        }
    }
}

}  // namespace qamo
