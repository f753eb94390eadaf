/*
 * Writes a result file so that the target name only ever receives complete content. The target is
 * checked first, then the bytes go into a new file with a random name in the same folder, are
 * flushed, and the file is closed. After a second check of the target, a rename puts the new file
 * in place. The check before a long run uses the same test of the target and adds write access and
 * the folder's existence.
 */
#include "platform/OutputFile.h"

#include <windows.h>
#include <io.h>

#include <random>
#include <system_error>

namespace qamo {

namespace {

std::string SystemText(DWORD code) { return std::system_category().message(static_cast<int>(code)); }

// What is at path now, without following a link or junction: empty when it
// is nothing or a regular file on a disk.
std::string ExistingProblem(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // A device name (NUL, CON, COM1) has no attributes on some versions.
        const HANDLE device = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, 0, nullptr);
        // A name that has no attributes and cannot be opened counts as free.
        if (device == INVALID_HANDLE_VALUE) return {};
        const DWORD type = ::GetFileType(device);
        ::CloseHandle(device);
        return type == FILE_TYPE_DISK ? std::string() : "ist keine gewöhnliche Datei (Gerät)";
    }
    // Tested before the folder attribute, because a junction carries both and is to be reported as
    // a link.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return "ist ein symbolischer Link (wird nicht verfolgt)";
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "ist ein Verzeichnis";
    // Access 0 is enough to ask for the type, and the reparse flag opens a link itself, not what
    // it points to.
    const HANDLE file = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        const DWORD type = ::GetFileType(file);
        ::CloseHandle(file);
        if (type != FILE_TYPE_DISK) return "ist keine gewöhnliche Datei (Gerät)";
    }
    return {};
}

}  // namespace

std::string OutputTargetProblem(const std::filesystem::path& path) {
    std::string problem = ExistingProblem(path);
    if (!problem.empty()) return problem;
    std::error_code error;
    // An existing file is tested for write access itself (mode 2); for a new one the folder is
    // tested.
    if (std::filesystem::exists(path, error))
        return ::_waccess(path.c_str(), 2) == 0 ? "" : "ist nicht beschreibbar";
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    if (!std::filesystem::is_directory(folder, error)) return "das Verzeichnis fehlt";
    // Windows knows no search permission on folders; write access is all there is.
    return ::_waccess(folder.c_str(), 2) == 0 ? "" : "das Verzeichnis ist nicht beschreibbar";
}

bool WriteOutputFile(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
    error = ExistingProblem(path);
    if (!error.empty()) return false;
    // A hidden neighbour in the same folder, so that the final move is a
    // rename on one volume; a name that exists is never reused.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::random_device random;
    std::filesystem::path temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    // Only a name collision leads to another attempt; any other error would repeat, so the loop
    // ends at once.
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = folder / (L"." + path.filename().wstring() + L"." + std::to_wstring(random()));
        // CREATE_NEW fails if the name exists, and share mode 0 keeps other programs from opening
        // the file while it is written.
        file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
        if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        error = "temporäre Datei nicht anlegbar: " + SystemText(::GetLastError());
        return false;
    }
    // The error code is a parameter so that it is read before CloseHandle and DeleteFileW can
    // replace it.
    const auto fail = [&](const char* what, DWORD code) {
        if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
        ::DeleteFileW(temporary.c_str());
        error = std::string(what) + ": " + SystemText(code);
        return false;
    };
    while (!bytes.empty()) {
        // WriteFile takes a 32-bit length, so at most 1 GiB goes out per call; 3 GiB need at least
        // three calls.
        const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        // Zero bytes written counts as a failure, since the loop would otherwise make no progress.
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return fail("Schreiben fehlgeschlagen", ::GetLastError());
        }
        bytes.remove_prefix(written);
    }
    // Flushed before the rename, so that the target name does not point to content still waiting
    // in the cache.
    if (!::FlushFileBuffers(file)) return fail("Schreiben fehlgeschlagen", ::GetLastError());
    const HANDLE closing = file;
    // Cleared before closing, so that fail does not close the handle again. The close must come
    // before the move, because the unshared handle would block the rename.
    file = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(closing)) return fail("Schreiben fehlgeschlagen", ::GetLastError());
    // The target may have changed during the write. The handle is already closed, so only the
    // temporary file has to be removed.
    error = ExistingProblem(path);
    if (!error.empty()) {
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    // Write-through makes the call return only once the move has reached the disk.
    if (!::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return fail("Umbenennen fehlgeschlagen", ::GetLastError());
    }
    return true;
}

}  // namespace qamo
