// Counts this process's open file descriptors, so a test can show that a
// probe leaves no socket behind.
#pragma once

#include <filesystem>

namespace qamo::test {

inline int OpenFdCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

}  // namespace qamo::test
