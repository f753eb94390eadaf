// The command line's texts are UTF-8. On a Windows console they would show
// in the console's own code page (850 for German, so "wäre" came out as
// "wÃ¤re"); while a Utf8Console lives, std::cout and std::cerr hand them to
// a console as UTF-16 (WriteConsoleW), which shows every umlaut whatever the
// code page, and leaves the console's settings alone. Into a pipe or a file
// the bytes go unchanged as UTF-8 (with CR LF line ends from the C runtime),
// which other programs and the tests read.
#pragma once

#include <memory>
#include <streambuf>

namespace qamo {

class Utf8Console {
public:
    Utf8Console();
    // Flushes and gives the streams their own buffers back.
    ~Utf8Console();
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    std::unique_ptr<std::streambuf> m_outBuffer;
    std::unique_ptr<std::streambuf> m_errBuffer;
    std::streambuf* m_oldOut = nullptr;
    std::streambuf* m_oldErr = nullptr;
};

}  // namespace qamo
