// A watch listener for the tests: hands over one sighting, says so through
// heard, then listens on until the watch stops it, as the helper's listener
// does.
#pragma once

#include "scan/WatchRun.h"

#include <chrono>
#include <future>
#include <thread>
#include <utility>

namespace qamo {

// Returns once stop is requested. Polls instead of a condition variable's
// wait for the stop: with GCC 12's library on MinGW a stop callback that
// ends on one thread while another runs it can wait for ever (a lost
// wake-up), which hung the watch tests under Wine now and then.
inline void WaitForStop(const std::stop_token& stop) {
    while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class OneSightingListener final : public WatchListener {
public:
    explicit OneSightingListener(WatchSighting sighting) : m_sighting(std::move(sighting)) {}

    bool Listen(const std::function<void(const WatchSighting&)>& onHeard, std::stop_token stop,
                std::string&) override {
        onHeard(m_sighting);
        heard.set_value();
        WaitForStop(stop);
        return true;
    }

    std::promise<void> heard;

private:
    WatchSighting m_sighting;
};

}  // namespace qamo
