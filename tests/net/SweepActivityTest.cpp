#include "net/SweepActivity.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace qamo {
namespace {

TEST(SweepActivity, WaitReturnsAtOnceWhenNoSweepRunsAndAfterTheLastOneEnds) {
    SweepActivity activity;
    activity.WaitUntilIdle();  // would hang the test if it waited for nothing

    auto first = std::make_unique<SweepActivity::Scope>(activity);
    auto second = std::make_unique<SweepActivity::Scope>(activity);
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        activity.WaitUntilIdle();
        returned = true;
    });
    first.reset();
    // One sweep still runs. A wait that returned here is wrong; one that has
    // not returned yet may simply not have run, which passes either way.
    EXPECT_FALSE(returned);
    second.reset();
    waiter.join();
    EXPECT_TRUE(returned);

    // Usable again after being idle.
    { const SweepActivity::Scope again(activity); }
    activity.WaitUntilIdle();
}

}  // namespace
}  // namespace qamo
