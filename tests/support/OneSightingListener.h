// A watch listener for the tests: hands over one sighting, says so through
// heard, then listens on until the watch stops it, as the helper's listener
// does.
#pragma once

#include "scan/WatchRun.h"

#include <condition_variable>
#include <future>
#include <mutex>
#include <utility>

namespace qamo {

class OneSightingListener final : public WatchListener {
public:
    explicit OneSightingListener(WatchSighting sighting) : m_sighting(std::move(sighting)) {}

    bool Listen(const std::function<void(const WatchSighting&)>& onHeard, std::stop_token stop,
                std::string&) override {
        onHeard(m_sighting);
        heard.set_value();
        std::mutex mutex;
        std::unique_lock lock(mutex);
        std::condition_variable_any().wait(lock, stop, [] { return false; });
        return true;
    }

    std::promise<void> heard;

private:
    WatchSighting m_sighting;
};

}  // namespace qamo
