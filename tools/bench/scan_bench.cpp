// Range scan benchmark. The probing part runs only inside the lab:
//
//   tests/lab/with-lab.sh [--demo] -- build/tools/scan-bench [ROUNDS]
//
// Runs the window's range scan (ScanRange on a ToolState with the real
// probes) over lab ranges and prints
//   - the time per silent address and how far it lies above the 500 ms echo
//     time-out (192.168.1.60-69, nobody there),
//   - the time per answering host without and with the name and service
//     steps (single-address ranges of hosts of every kind, repeated; with
//     --demo also a host without a name),
//   - the memory that building the table of a /16 takes (10.0.0.0 to
//     10.0.255.255, no probe sent), counted by this program's own operator
//     new, and the process's peak resident size before and after.

#include "net/SystemProbes.h"
#include "scan/RangeScan.h"
#include "scan/ScanObserver.h"
#include "scan/ToolState.h"
#include "tools/lab/LabEnvironment.h"

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Counting allocator. Replacing the global operator new is the only way to see
// every byte the table takes, so the counters are process-wide by necessity.
// Each block carries its size in a header in front of it.

namespace {

struct AllocationCounter {
    std::atomic<std::size_t> live{0};
    std::atomic<std::size_t> peak{0};
    std::atomic<std::size_t> calls{0};
};

AllocationCounter& Counter() {
    static AllocationCounter counter;  // trivially destructible: safe at exit
    return counter;
}

constexpr std::size_t kHeader = alignof(std::max_align_t);

void* CountedAllocate(std::size_t size) noexcept {
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block) return nullptr;
    *reinterpret_cast<std::size_t*>(block) = size;
    AllocationCounter& counter = Counter();
    counter.calls.fetch_add(1, std::memory_order_relaxed);
    const std::size_t live = counter.live.fetch_add(size, std::memory_order_relaxed) + size;
    std::size_t peak = counter.peak.load(std::memory_order_relaxed);
    while (live > peak && !counter.peak.compare_exchange_weak(peak, live)) {}
    return block + kHeader;
}

void CountedRelease(void* pointer) noexcept {
    if (!pointer) return;
    auto* block = static_cast<unsigned char*>(pointer) - kHeader;
    Counter().live.fetch_sub(*reinterpret_cast<std::size_t*>(block), std::memory_order_relaxed);
    std::free(block);
}

void* AllocateOrThrow(std::size_t size) {
    void* pointer = CountedAllocate(size == 0 ? 1 : size);
    if (!pointer) throw std::bad_alloc();
    return pointer;
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAllocate(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAllocate(size == 0 ? 1 : size);
}
void operator delete(void* pointer) noexcept { CountedRelease(pointer); }
void operator delete[](void* pointer) noexcept { CountedRelease(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { CountedRelease(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { CountedRelease(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { CountedRelease(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { CountedRelease(pointer); }

// ---------------------------------------------------------------------------

namespace {

constexpr double kEchoTimeoutMs = 500.0;

class QuietObserver final : public qamo::ScanObserver {
public:
    void SetStatusText(const std::string&) override {}
};

struct Timing {
    int count = 0;
    int unexpected = 0;
    double totalMs = 0;
    double minMs = 1e12;
    double maxMs = 0;

    void Add(double ms) {
        ++count;
        totalMs += ms;
        minMs = std::min(minMs, ms);
        maxMs = std::max(maxMs, ms);
    }
    void Merge(const Timing& other) {
        count += other.count;
        unexpected += other.unexpected;
        totalMs += other.totalMs;
        minMs = std::min(minMs, other.minMs);
        maxMs = std::max(maxMs, other.maxMs);
    }
    double MeanMs() const { return count ? totalMs / count : 0; }
};

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One range scan of first..last; adds the time per record, and counts records
// whose reachability differs from the expectation.
void ScanAndTime(qamo::ToolState& state, qamo::Probes& probes, const std::string& first,
                 const std::string& last, qamo::ScanOptions options, bool expectReachable, Timing& timing) {
    QuietObserver observer;
    const auto start = std::chrono::steady_clock::now();
    const qamo::RangeScanOutcome outcome = qamo::ScanRange(state, first, last, options, {probes, observer});
    const double ms = MillisecondsSince(start);
    const std::size_t records = std::max<std::size_t>(outcome.table.records, 1);
    for (std::size_t i = 0; i < outcome.table.records; ++i) {
        timing.Add(ms / static_cast<double>(records));
    }
    for (const qamo::HostRecord& record : state.m_hosts) {
        timing.unexpected += record.Has(qamo::HOST_REACHABLE) != expectReachable ? 1 : 0;
    }
}

void PrintTiming(const char* label, const Timing& timing) {
    std::printf("  %-34s %4d addr  mean %8.3f ms  min %8.3f  max %8.3f  unexpected %d\n", label, timing.count,
                timing.MeanMs(), timing.minMs, timing.maxMs, timing.unexpected);
}

// Bytes malloc hands out, large blocks (which it maps on their own) included.
std::size_t MallocInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

long PeakResidentKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Builds the table of a /16 in memory only: BuildRangeTable sends nothing.
void MeasureSlash16Table() {
    qamo::ToolState state;
    state.m_settings.InitServerSettings();
    AllocationCounter& counter = Counter();
    const long rssBefore = PeakResidentKiB();
    const std::size_t liveBefore = counter.live.load();
    const std::size_t callsBefore = counter.calls.load();
    const std::size_t mallocBefore = MallocInUse();
    counter.peak.store(liveBefore);

    const auto start = std::chrono::steady_clock::now();
    const qamo::RangeTableResult table = qamo::BuildRangeTable(state, "10.0.0.0", "10.0.255.255");
    const double ms = MillisecondsSince(start);

    const std::size_t peakBytes = counter.peak.load() - liveBefore;
    const std::size_t keptBytes = counter.live.load() - liveBefore;
    const std::size_t mallocBytes = MallocInUse() - mallocBefore;
    const long rssAfter = PeakResidentKiB();
    const double records = static_cast<double>(std::max<std::size_t>(table.records, 1));
    std::printf("table of a /16 (10.0.0.0 - 10.0.255.255, no probe sent):\n");
    std::printf("  %zu records (sizeof(HostRecord) %zu bytes) built in %.1f ms\n", table.records,
                sizeof(qamo::HostRecord), ms);
    std::printf(
        "  heap: peak %.2f MiB above the start (%.1f bytes per record), kept %.2f MiB, "
        "%zu allocations\n",
        peakBytes / 1048576.0, peakBytes / records, keptBytes / 1048576.0,
        counter.calls.load() - callsBefore);
    std::printf(
        "  malloc in use (mallinfo2) +%.2f MiB; peak resident size %ld KiB -> %ld KiB "
        "(+%.2f MiB)\n",
        mallocBytes / 1048576.0, rssBefore, rssAfter, (rssAfter - rssBefore) / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    // The memory figure needs no network; it comes first so that the probing
    // has not raised the peak resident size yet.
    MeasureSlash16Table();

    if (!qamo::lab::InsideLabPc()) {
        std::fprintf(stderr,
                     "scan-bench sends packets and scans only inside the lab:\n"
                     "  tests/lab/with-lab.sh -- %s\n",
                     argv[0]);
        return 2;
    }

    qamo::ToolState state;
    state.m_settings.InitServerSettings();
    qamo::SystemProbes probes;
    const qamo::ScanOptions plain{};
    const qamo::ScanOptions full{.lookUpNames = true, .testService = true};

    // Named PC with the service refused, the maker's device with its service
    // (no name step for devices), one without it, a named host with the service.
    std::vector<std::string> answering = {"192.168.1.10", "192.168.1.30", "192.168.1.31", "192.168.1.40"};
    if (qamo::lab::Variable("DEMO") == "1") {
        answering.emplace_back("192.168.1.22");  // no name: the name step asks the resolver
    }
    // One pass first so that neighbour entries exist, as after a scan's start.
    Timing warmUp;
    for (const std::string& address : answering) {
        ScanAndTime(state, probes, address, address, full, true, warmUp);
    }

    std::printf("range scan through ScanRange, %d rounds:\n", rounds);
    Timing silent;
    for (int round = 0; round < rounds; ++round) {
        ScanAndTime(state, probes, "192.168.1.60", "192.168.1.69", plain, false, silent);
    }
    PrintTiming("silent, 192.168.1.60-69", silent);
    std::printf(
        "  above the %.0f ms time-out per silent address: mean %.3f ms (%.3f %%), "
        "worst %.3f ms\n",
        kEchoTimeoutMs, silent.MeanMs() - kEchoTimeoutMs,
        (silent.MeanMs() - kEchoTimeoutMs) * 100.0 / kEchoTimeoutMs, silent.maxMs - kEchoTimeoutMs);

    Timing allPlain;
    Timing allFull;
    for (const std::string& address : answering) {
        Timing hostPlain;
        Timing hostFull;
        for (int round = 0; round < rounds * 10; ++round) {
            ScanAndTime(state, probes, address, address, plain, true, hostPlain);
            ScanAndTime(state, probes, address, address, full, true, hostFull);
        }
        const std::string withoutLabel = address + " without name/service";
        const std::string withLabel = address + " with name + service";
        PrintTiming(withoutLabel.c_str(), hostPlain);
        PrintTiming(withLabel.c_str(), hostFull);
        allPlain.Merge(hostPlain);
        allFull.Merge(hostFull);
    }
    std::printf(
        "  answering host: mean %.3f ms without, %.3f ms with the name and service "
        "steps\n",
        allPlain.MeanMs(), allFull.MeanMs());

    const int unexpected = silent.unexpected + allPlain.unexpected + allFull.unexpected;
    return unexpected == 0 ? 0 : 1;
}
