// Result list refill benchmark, on Qt's offscreen platform; sends nothing:
//
//   build/tools/list-bench
//
// Fills the main window's host table with a range-scan result of N records
// (mostly free addresses, every 8th reachable with its MAC, every 32nd with a
// name, every 64th a device of the maker, half of those with the control
// service open), ticks "reachable" and "free" so that every record becomes a
// row, and presses "Liste neu anzeigen". Prints per size
//
//   refill N rows: <ms> ms, +<MiB> MiB
//
// the time of the refill up to the end of the repaint that follows it, and
// how far the resident size rose above what it was before the refill (peak).
// Every measurement runs in a fresh process (the median of three is printed),
// so that one size's freed memory never hides another's growth. With
// LIST_BENCH_DETAIL set, each run also reports on standard error its page
// faults, the refill and the repaint apart, and a second refill over the
// full list.

#include "app/CQAMO_IPDlg.h"
#include "app/DialogBuilder.h"
#include "net/Probes.h"
#include "scan/MacVendors.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

// The window asks its probes only for this PC's name and addresses when it
// opens; the benchmark answers with none and never probes.
class NoProbes : public qamo::Probes {
public:
    int Ping(const std::string&, std::uint32_t) override { return -1; }
    bool ResolveHostName(const std::string&, std::string&) override { return false; }
    qamo::HostName AskHostForName(const std::string&) override { return {}; }
    bool TestTcpPort(const std::string&, const std::string&) override { return false; }
    bool LookupMacAddress(const std::string&, std::string&) override { return false; }
    std::string GetLocalHostName() override { return {}; }
    std::string GetLocalIPv4Addresses() override { return {}; }
};

qamo::HostTable ScanResult(int count) {
    qamo::HostTable hosts;
    hosts.reserve(std::size_t(count));
    char text[64];
    for (int i = 0; i < count; ++i) {
        qamo::HostRecord host;
        std::snprintf(text, sizeof text, "10.%d.%d.%d", (i >> 16) & 255, (i >> 8) & 255, i & 255);
        host.ip = text;
        if (i % 8 == 1) {
            const bool device = i % 64 == 1;
            std::snprintf(text, sizeof text, "%s:%02X:%02X:%02X", device ? "02:3A:7D" : "00:1B:21",
                          (i >> 16) & 255, (i >> 8) & 255, i & 255);
            host.mac = text;
            host.state = qamo::HOST_REACHABLE | qamo::HOST_MAC_KNOWN;
            if (device) host.state |= qamo::HOST_QAMO_DEVICE;
            if (device && i % 128 == 1) host.state |= qamo::HOST_SERVICE_OPEN;
            if (i % 32 == 1) {
                std::snprintf(text, sizeof text, "pc-%05d.lab.invalid", i);
                host.name = text;
                host.state |= qamo::HOST_NAME_KNOWN;
            }
        }
        hosts.push_back(std::move(host));
    }
    return hosts;
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"), -1 if not there.
long StatusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    return -1;
}

// Starts a new peak ("VmHWM") at the current resident size; false where the
// kernel does not allow it.
bool ResetPeakResident() {
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
    clearRefs.flush();
    return bool(clearRefs);
}

struct Figures {
    double ms = 0;
    double mib = 0;
};

// One measurement in this process; never returns to the caller's loop.
[[noreturn]] void MeasureInChild(int rows, int pipeFd) {
    int argc = 1;
    char name[] = "list-bench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    Figures figures;
    {
        CQAMO_IPDlg window(std::make_unique<NoProbes>());
        window.show();
        QApplication::processEvents();
        for (int id : {1032, 1033}) qamo::FindControl<QCheckBox>(&window, id)->setChecked(true);
        window.State().m_hosts = ScanResult(rows);
        // A search loads the MAC vendor table before its refill, off the
        // user-interface thread; the refill itself only looks names up.
        (void)qamo::SystemMacVendors();
        QApplication::processEvents();

        malloc_trim(0);
        const long before = StatusKiB("VmRSS");
        const bool peakReset = ResetPeakResident();
        rusage usageBefore{};
        ::getrusage(RUSAGE_SELF, &usageBefore);
        const auto start = std::chrono::steady_clock::now();
        window.OnRefillLists();
        const auto mid = std::chrono::steady_clock::now();
        QApplication::processEvents();  // the layout and the repaint that follow the refill
        const auto end = std::chrono::steady_clock::now();
        rusage usageAfter{};
        ::getrusage(RUSAGE_SELF, &usageAfter);
        if (qEnvironmentVariableIsSet("LIST_BENCH_DETAIL"))
            std::fprintf(stderr, "%d rows: %ld faults, refill %.1f ms, events %.1f ms\n", rows,
                         usageAfter.ru_minflt - usageBefore.ru_minflt,
                         std::chrono::duration<double, std::milli>(mid - start).count(),
                         std::chrono::duration<double, std::milli>(end - mid).count());
        const long peak = peakReset ? StatusKiB("VmHWM") : StatusKiB("VmRSS");
        figures.ms = std::chrono::duration<double, std::milli>(end - start).count();
        if (qEnvironmentVariableIsSet("LIST_BENCH_DETAIL")) {
            const auto again = std::chrono::steady_clock::now();
            window.OnRefillLists();
            QApplication::processEvents();
            std::fprintf(
                stderr, "%d rows: second refill %.1f ms\n", rows,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - again).count());
        }
        figures.mib = double(peak - before) / 1024.0;
    }
    const ssize_t written = ::write(pipeFd, &figures, sizeof figures);
    std::_Exit(written == ssize_t(sizeof figures) ? 0 : 1);
}

bool Measure(int rows, Figures& figures) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::close(fds[0]);
        MeasureInChild(rows, fds[1]);
    }
    ::close(fds[1]);
    const bool read = ::read(fds[0], &figures, sizeof figures) == ssize_t(sizeof figures);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main() {
    // Never opens a real window; the refill is the same on every platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int rows : {6500, 65000}) {
        std::array<Figures, 3> runs;
        for (Figures& run : runs)
            if (!Measure(rows, run)) {
                std::fprintf(stderr, "list-bench: the measurement of %d rows failed\n", rows);
                return 1;
            }
        // Medians of the time and of the growth, each on its own.
        std::array<double, 3> ms{}, mib{};
        for (std::size_t i = 0; i < runs.size(); ++i) {
            ms[i] = runs[i].ms;
            mib[i] = runs[i].mib;
        }
        std::sort(ms.begin(), ms.end());
        std::sort(mib.begin(), mib.end());
        std::printf("refill %d rows: %.0f ms, +%.1f MiB\n", rows, ms[1], mib[1]);
    }
    return 0;
}
