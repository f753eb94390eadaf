/*
 * Puts bytes into a new file in a newly made folder and removes both when the object is destroyed.
 * The constructor makes the folder, then creates, writes and closes the file, and gives up at the
 * first step that fails. m_path is set last, so a path is reported only for a file that was
 * written in full and closed.
 */
#include "app/windows/PrivateProtocolFile.h"

#include <bcrypt.h>

#include <cstdio>

namespace qamo {

namespace {

// 16 random hex digits from the system's generator.
std::wstring RandomName() {
    unsigned char random[8] = {};
    ::BCryptGenRandom(nullptr, random, sizeof random, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    // Two digits for each of the 8 bytes and a closing zero make 17 characters; the zero swprintf
    // puts after each pair is overwritten by the next pair.
    wchar_t text[2 * sizeof random + 1] = {};
    for (std::size_t i = 0; i < sizeof random; ++i) std::swprintf(text + 2 * i, 3, L"%02x", random[i]);
    return text;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        // At most 1 MiB per call, so that a longer size_t length is never cut down to a DWORD.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        // Success with 0 bytes written counts as failure, since the loop would otherwise never
        // end.
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace

std::wstring PrivateProtocolFile::TemporaryRoot() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
    // A result above MAX_PATH is the buffer size needed, not the length of a path that was stored.
    if (length == 0 || length > MAX_PATH) return {};
    return buffer;
}

PrivateProtocolFile::PrivateProtocolFile(const std::wstring& temporaryRoot, const std::wstring& fileName,
                                         std::string_view bytes) {
    if (temporaryRoot.empty()) return;
    // A folder that exists already is never used: CreateDirectoryW fails on it.
    std::wstring folder;
    for (int attempt = 0; attempt < 8 && folder.empty(); ++attempt) {
        const std::wstring candidate = temporaryRoot + L"qamo-ip-" + RandomName();
        if (::CreateDirectoryW(candidate.c_str(), nullptr)) folder = candidate;
    }
    if (folder.empty()) return;
    const std::wstring path = folder + L"\\" + fileName;
    const HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ::RemoveDirectoryW(folder.c_str());
        return;
    }
    const bool written = WriteAll(file, bytes);
    const bool closed = ::CloseHandle(file) != FALSE;
    m_folder = folder;
    if (!written || !closed) {
        ::DeleteFileW(path.c_str());
        ::RemoveDirectoryW(m_folder.c_str());
        m_folder.clear();
        return;
    }
    m_path = path;
}

PrivateProtocolFile::~PrivateProtocolFile() {
    // The file goes first, because RemoveDirectoryW removes only an empty folder.
    if (!m_path.empty()) ::DeleteFileW(m_path.c_str());
    if (!m_folder.empty()) ::RemoveDirectoryW(m_folder.c_str());
}

}  // namespace qamo
