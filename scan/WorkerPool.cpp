/*
 * Runs posted tasks in the order they came, on threads that Post starts and that live until the
 * destructor joins them. One mutex guards the queue, the counters and the closing flag. Idle
 * workers and Wait sleep on the same condition variable, so notify_all is needed: a single wake-up
 * could reach the wrong sleeper.
 */
#include "scan/WorkerPool.h"

namespace qamo {

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(m_mutex);
        m_queue.clear();
        m_closing = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

void WorkerPool::Post(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(task));
        // A new thread only when every thread is busy with a task.
        if (m_idle < m_queue.size() && m_threads.size() < m_maxThreads)
            m_threads.emplace_back([this] { Work(); });
    }
    m_changed.notify_all();
}

void WorkerPool::Wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_queue.empty() && m_running == 0; });
}

void WorkerPool::Drop() {
    {
        std::lock_guard lock(m_mutex);
        m_queue.clear();
    }
    m_changed.notify_all();
}

void WorkerPool::Work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_changed.wait(lock, [this] { return m_closing || !m_queue.empty(); });
        --m_idle;
        if (m_queue.empty()) return;  // closing
        std::function<void()> task = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_running;
        // Unlocked while the task runs, so other workers can take tasks and the task itself may
        // call Post.
        lock.unlock();
        task();
        lock.lock();
        --m_running;
        // Wait() may be waiting for the last task.
        m_changed.notify_all();
    }
}

}  // namespace qamo
