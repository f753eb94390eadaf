/*
 * Writes to a newly created temporary file, flushes and closes it, and moves it over the target as
 * the last step. After creation, each failure goes through fail, which closes the handle if it is
 * still open and deletes the temporary.
 */
#include "cli/OutputFile.h"

#include <windows.h>

#include <random>
#include <system_error>

namespace qamo {

namespace {

std::string SystemText(DWORD code) { return std::system_category().message(static_cast<int>(code)); }

}  // namespace

bool WriteOutputFile(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
    // A hidden neighbour in the same folder, so that the final move is a
    // rename on one volume; a name that exists is never reused.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::random_device random;
    std::filesystem::path temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    // Only a name collision leads to another try, at most 100 in all; another error ends the loop
    // at once.
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = folder / (L"." + path.filename().wstring() + L"." + std::to_wstring(random()));
        file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
        if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        error = "temporäre Datei nicht anlegbar: " + SystemText(::GetLastError());
        return false;
    }
    // The caller passes the error code in, since closing and deleting can change what GetLastError
    // returns.
    const auto fail = [&](const char* what, DWORD code) {
        if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
        ::DeleteFileW(temporary.c_str());
        error = std::string(what) + ": " + SystemText(code);
        return false;
    };
    while (!bytes.empty()) {
        // WriteFile takes a 32-bit count, so larger data goes out in pieces of at most 1 GiB: 2.5
        // GiB takes at least three calls.
        const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return fail("Schreiben fehlgeschlagen", ::GetLastError());
        }
        bytes.remove_prefix(written);
    }
    if (!::FlushFileBuffers(file)) return fail("Schreiben fehlgeschlagen", ::GetLastError());
    const HANDLE closing = file;
    // Cleared before the close is checked, so that fail does not close the handle twice. The move
    // has to wait for the close, because the file was opened without sharing.
    file = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(closing)) return fail("Schreiben fehlgeschlagen", ::GetLastError());
    if (!::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return fail("Umbenennen fehlgeschlagen", ::GetLastError());
    }
    return true;
}

}  // namespace qamo
