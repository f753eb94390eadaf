// A bounded set of worker threads for the follow-up steps of the parallel
// searches (MAC, name and service of each answering host): tasks queue up,
// at most maxThreads run at a time, threads start only when needed.
// Tasks must not throw; the searches catch inside their tasks.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qamo {

class WorkerPool {
public:
    explicit WorkerPool(std::size_t maxThreads) : m_maxThreads(maxThreads == 0 ? 1 : maxThreads) {}
    // Forgets the queued tasks, waits for the running ones.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void Post(std::function<void()> task);
    // Returns when no task is queued or running.
    void Wait();
    // Forgets the tasks not yet started.
    void Drop();

private:
    void Work();

    std::size_t m_maxThreads;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_queue;
    std::vector<std::thread> m_threads;
    std::size_t m_idle = 0;
    std::size_t m_running = 0;
    bool m_closing = false;
};

}  // namespace qamo
