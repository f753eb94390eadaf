// The watch mode's loop, shared by the command line and both windows: the
// range is swept again every interval (the parallel engine), and between the
// sweeps whatever a listener hears devices announce (ARP, DHCP) is fed into
// the same WatchTable. Each event goes to the observer at once, a new maker
// device inside this PC's networks first gets the service test. Runs until
// stop; the time comes from a clock passed in.
#pragma once

#include "net/Probes.h"
#include "scan/WatchTable.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace qamo {

// Seconds between two sweeps by default: a /24 then costs well under 1 % of a
// 100 Mbit/s link (README, "Beobachten").
inline constexpr int kDefaultWatchIntervalSeconds = 5;
inline constexpr int kMinWatchIntervalSeconds = 1;
inline constexpr int kMaxWatchIntervalSeconds = 3600;

// What a device announces on the wire, heard by whoever can listen (on Linux
// the probe helper). Listen blocks until stop, handing every checked
// announcement to onHeard; it may be called from the listener's own thread.
class WatchListener {
public:
    virtual ~WatchListener() = default;
    // False (and problem set) when listening is not possible at all.
    virtual bool Listen(const std::function<void(const WatchSighting&)>& onHeard, std::stop_token stop,
                        std::string& problem) = 0;
    // True when it hears what devices announce on the wire (ARP, DHCP), so
    // that a watch may listen only and send nothing. False for one that
    // reads only what this PC learnt anyway (its neighbour table), which
    // learns nothing new without the sweeps.
    virtual bool HearsAnnouncements() const { return true; }
};

class WatchObserver {
public:
    virtual ~WatchObserver() = default;
    // One event, in the order they happened. Called with the watch's lock
    // held, from the sweeping or the listening thread: hand it over quickly.
    virtual void OnWatchEvent(const WatchEvent& event) = 0;
    // A status line text (a sweep's summary, a listener that could not start).
    virtual void OnWatchStatus(const std::string& text) { (void)text; }
    // After the events of one sighting, or of one sweep with its service
    // tests (sweepEnded), with the watch's lock still held: table is the
    // state they led to, for a window that shows every host at once.
    virtual void OnEventsReported(const WatchTable& table, bool sweepEnded) {
        (void)table;
        (void)sweepEnded;
    }
};

struct WatchRequest {
    std::string first, last;  // the range swept; both empty: no sweeps
    std::chrono::milliseconds interval{kDefaultWatchIntervalSeconds * 1000};
    bool passive = false;  // listen only: no sweep, no service test
    std::string servicePort = "60117";
};

// Sleeps until the time or the stop, whichever comes first; the tests pass
// a fake that moves their clock on.
using WatchWait = std::function<void(std::chrono::milliseconds, std::stop_token)>;

// The real wait: sleeps in short steps until the time or the stop. Not a
// condition variable's wait for the stop: with GCC 12's library on MinGW a
// stop callback that ends on one thread while another runs it can wait for
// ever (a lost wake-up in its semaphore), and Ctrl-C during the wait did
// that now and then.
void SleepUnlessStopped(std::chrono::milliseconds time, std::stop_token stop);

class WatchSession {
public:
    WatchSession(WatchTable& table, WatchObserver& observer, std::function<WatchTime()> clock)
        : m_table(table), m_observer(observer), m_clock(std::move(clock)) {}

    // What one sighting changes, reported. Thread-safe.
    void Heard(const WatchSighting& sighting);
    // One sweep of the request's range through probes (the parallel range
    // scan, no names, no service test), its sightings and the hosts it
    // missed. False when stop ended it (nothing is concluded then).
    bool Sweep(const WatchRequest& request, Probes& probes, std::stop_token stop);
    // Sweeps every interval until stop (none when passive or without a
    // range); listener (may be null) runs meanwhile on a thread of its own.
    void Run(const WatchRequest& request, Probes& probes, WatchListener* listener, const WatchWait& wait,
             std::stop_token stop);

private:
    void Report(const std::vector<WatchEvent>& events, bool sweepEnded);

    std::mutex m_mutex;
    WatchTable& m_table;
    WatchObserver& m_observer;
    std::function<WatchTime()> m_clock;
    // Addresses that answered an echo request in some sweep. The sweep
    // engine also counts a neighbour entry confirmed a moment ago as an ARP
    // answer; for such a host that answer outlives the host by the kernel's
    // reachable time, so only its echo answer counts for it.
    std::set<std::string> m_echoAnswered;
};

}  // namespace qamo
