/*
 * Puts buffers of its own under std::cout and std::cerr that turn UTF-8 into UTF-16 for
 * WriteConsoleW. Bytes gather in m_pending until a flush, 4096 bytes or destruction sends the
 * complete characters out. The constructor swaps a stream only when its handle is a console, and
 * the destructor undoes just those swaps.
 */
#include "app/windows/Utf8Console.h"

#include "cli/Utf8Text.h"

#include <windows.h>

#include <iostream>
#include <string>

namespace qamo {

namespace {

// Collects bytes and writes the complete characters among them to the
// console on every flush (and when much has piled up); a character cut in
// two by the writer waits for its rest.
class ConsoleBuffer final : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : m_console(console) {}
    ~ConsoleBuffer() override { WriteComplete(); }

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            m_pending.push_back(traits_type::to_char_type(c));
            if (m_pending.size() >= kFlushSize) WriteComplete();
        }
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override {
        m_pending.append(text, static_cast<std::size_t>(count));
        if (m_pending.size() >= kFlushSize) WriteComplete();
        return count;
    }

    int sync() override { return WriteComplete() ? 0 : -1; }

private:
    static constexpr std::size_t kFlushSize = 4096;

    bool WriteComplete() {
        const std::size_t length = CompleteUtf8Prefix(m_pending);
        // A lone piece of a cut character counts as success; returning false here would make
        // sync() fail and set the stream's badbit.
        if (length == 0) return true;
        const int wideLength =
            ::MultiByteToWideChar(CP_UTF8, 0, m_pending.data(), static_cast<int>(length), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, m_pending.data(), static_cast<int>(length), wide.data(),
                              wideLength);
        // Removed before the write, so text the console refuses is dropped rather than sent again
        // at the next flush.
        m_pending.erase(0, length);
        const wchar_t* rest = wide.data();
        DWORD left = static_cast<DWORD>(wide.size());
        while (left > 0) {
            DWORD written = 0;
            // One call may take only part of the text, hence the loop; zero units written counts
            // as failure, or the loop would never end.
            if (!::WriteConsoleW(m_console, rest, left, &written, nullptr) || written == 0) {
                return false;
            }
            rest += written;
            left -= written;
        }
        return true;
    }

    HANDLE m_console;
    std::string m_pending;
};

// The console behind a standard handle, or nullptr for a pipe or a file.
HANDLE ConsoleOf(DWORD standardHandle) {
    const HANDLE handle = ::GetStdHandle(standardHandle);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) {
        return nullptr;
    }
    return handle;
}

}  // namespace

Utf8Console::Utf8Console() {
    if (const HANDLE console = ConsoleOf(STD_OUTPUT_HANDLE)) {
        // Text already waiting in the old buffer must go out first, or it would appear after newer
        // output.
        std::cout.flush();
        m_outBuffer = std::make_unique<ConsoleBuffer>(console);
        m_oldOut = std::cout.rdbuf(m_outBuffer.get());
    }
    if (const HANDLE console = ConsoleOf(STD_ERROR_HANDLE)) {
        std::cerr.flush();
        m_errBuffer = std::make_unique<ConsoleBuffer>(console);
        m_oldErr = std::cerr.rdbuf(m_errBuffer.get());
    }
}

Utf8Console::~Utf8Console() {
    // Null means the stream was never swapped. This body runs before the members are destroyed, so
    // the stream has its old buffer back before m_outBuffer is freed.
    if (m_oldOut != nullptr) {
        std::cout.flush();
        std::cout.rdbuf(m_oldOut);
    }
    if (m_oldErr != nullptr) {
        std::cerr.flush();
        std::cerr.rdbuf(m_oldErr);
    }
}

}  // namespace qamo
