// How a running search reports progress to whoever started it (the window's
// status line, the command line's output). The searches run on a worker
// thread while the window waits, so an implementation must hand the text over
// to its own thread itself; the search only calls and goes on.
#pragma once

#include <cstddef>
#include <string>

namespace qamo {

class ScanObserver {
public:
    virtual ~ScanObserver() = default;

    // The status line text ("Teste IP: ...", error texts, "" to clear).
    virtual void SetStatusText(const std::string& text) = 0;

    // Addresses finished so far out of total; only the range scan reports it.
    virtual void SetProgress(std::size_t done, std::size_t total) {
        (void)done;
        (void)total;
    }
};

}  // namespace qamo
