// The protocol file of the Windows window: written into a folder of its own
// that is newly made under %TEMP% (the user's temporary folder) with a name
// nobody could have chosen beforehand, so no other file or link is ever
// written through. The file and its folder are deleted with their owner,
// which is after the editor has ended.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace qamo {

class PrivateProtocolFile {
public:
    // Writes bytes into a new folder under temporaryRoot (a path ending in a
    // backslash, as GetTempPathW gives it) as fileName. IsOpen() is false
    // when that failed, and nothing is left behind.
    PrivateProtocolFile(const std::wstring& temporaryRoot, const std::wstring& fileName,
                        std::string_view bytes);
    ~PrivateProtocolFile();
    PrivateProtocolFile(const PrivateProtocolFile&) = delete;
    PrivateProtocolFile& operator=(const PrivateProtocolFile&) = delete;

    bool IsOpen() const { return !m_path.empty(); }
    const std::wstring& Path() const { return m_path; }
    const std::wstring& Folder() const { return m_folder; }

    // The user's temporary folder; empty when Windows names none.
    static std::wstring TemporaryRoot();

private:
    std::wstring m_folder;
    std::wstring m_path;
};

}  // namespace qamo
