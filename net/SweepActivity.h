// Whether an echo sweep of one probe set is under way, for the probes that
// must not run beside one. Under Wine 8 the process heap gets corrupted
// (and the program crashes in the heap code a few seconds later) when the
// neighbour table is read with GetIpNetTable2 while IcmpSendEcho2 requests
// of a sweep are under way: about one parallel scan of a /24 in twelve did.
// On Windows the table is therefore read only while no sweep runs (see
// LookupMacAddress); SendARP, which answers first on a real PC, need not wait.
#pragma once

#include <condition_variable>
#include <mutex>

namespace qamo {

class SweepActivity {
public:
    // Marks one sweep as under way for its lifetime.
    class Scope {
    public:
        explicit Scope(SweepActivity& activity) : m_activity(activity) {
            const std::lock_guard lock(m_activity.m_mutex);
            ++m_activity.m_running;
        }
        ~Scope() {
            {
                const std::lock_guard lock(m_activity.m_mutex);
                --m_activity.m_running;
            }
            m_activity.m_idle.notify_all();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SweepActivity& m_activity;
    };

    // Returns once no sweep is under way. A sweep always ends by itself (at
    // its last outcome, or soon after a stop or cancel), so this needs no
    // time-out of its own.
    void WaitUntilIdle() {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_running == 0; });
    }

    // Waits until no sweep is under way and runs read while none can begin:
    // a sweep starting meanwhile waits for read to end. For a reader on
    // another thread than the sweeps (the watch's neighbour table).
    template <class Read>
    void ReadWhileIdle(Read&& read) {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_running == 0; });
        read();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_idle;
    int m_running = 0;
};

}  // namespace qamo
