// A ScanObserver for tests: keeps every status text and progress report.
#pragma once

#include "scan/ScanObserver.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace qamo {

class RecordingScanObserver : public ScanObserver {
public:
    void SetStatusText(const std::string& text) override { statusTexts.push_back(text); }
    void SetProgress(std::size_t done, std::size_t total) override { progress.emplace_back(done, total); }

    std::string LastStatus() const { return statusTexts.empty() ? std::string() : statusTexts.back(); }

    std::vector<std::string> statusTexts;
    std::vector<std::pair<std::size_t, std::size_t>> progress;
};

}  // namespace qamo
