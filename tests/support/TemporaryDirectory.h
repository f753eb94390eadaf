// A directory of its own per test, removed also when the test fails.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace qamo {

class TemporaryDirectory {
public:
    TemporaryDirectory() {
        // create_directory fails on a name that exists: a fresh one is ours
        // (mkdtemp is not there on every platform).
        std::random_device random;
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            const std::filesystem::path candidate =
                std::filesystem::temp_directory_path() / ("qamo-test-" + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) m_path = candidate;
        }
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace qamo
