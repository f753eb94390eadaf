// The follow-up pool: every task runs, never more at once than the bound,
// and dropped tasks never start.
#include "scan/WorkerPool.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace qamo {
namespace {

// Tasks that hold until the test lets them go, counting how many run at once.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    int mostAtOnce = 0;
    int finished = 0;
    bool open = false;

    void Task() {
        std::unique_lock lock(mutex);
        ++running;
        mostAtOnce = std::max(mostAtOnce, running);
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
        --running;
        ++finished;
    }
    void WaitUntilRunning(int count) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return running == count; });
    }
    void Open() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

TEST(WorkerPool, RunsEveryTaskWithAtMostTheBoundAtOnce) {
    Gate gate;
    WorkerPool pool(3);
    for (int i = 0; i < 10; ++i) pool.Post([&gate] { gate.Task(); });
    gate.WaitUntilRunning(3);
    gate.Open();
    pool.Wait();
    EXPECT_EQ(gate.finished, 10);
    EXPECT_EQ(gate.mostAtOnce, 3);
}

TEST(WorkerPool, DroppedTasksNeverStart) {
    Gate gate;
    WorkerPool pool(2);
    for (int i = 0; i < 6; ++i) pool.Post([&gate] { gate.Task(); });
    gate.WaitUntilRunning(2);
    pool.Drop();
    gate.Open();
    pool.Wait();
    EXPECT_EQ(gate.finished, 2);
}

}  // namespace
}  // namespace qamo
