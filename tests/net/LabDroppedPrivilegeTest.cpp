// The window's and the command line's start inside the lab: the probe
// helpers start while the process still has its privilege (root), then every
// capability goes, and the process holds no raw or packet socket. The probes
// still get echo answers, sweep outcomes and MAC addresses, all through the
// helper. A program of its own, since nothing can be raised again afterwards.
// The lab's PC namespace allows no ICMP datagram socket, so without the
// helper nothing could answer.
#include "LabFixture.h"
#include "net/CancelEvent.h"
#include "net/EchoSocket.h"
#include "net/HelperProbes.h"
#include "net/ProcessPrivileges.h"
#include "net/RawSockets.h"
#include "scan/RangeScan.h"
#include "scan/ToolState.h"
#include "support/RecordingScanObserver.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace qamo {
namespace {

std::string CapabilityLine(const char* set) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(set, 0) == 0) return line;
    return {};
}

// Socket inodes listed in /proc/self/net/<table> (the inode is column 10 of
// raw and column 9 of packet).
std::set<std::string> SocketInodes(const std::string& table, std::size_t column) {
    std::ifstream file("/proc/self/net/" + table);
    std::set<std::string> inodes;
    std::string line;
    std::getline(file, line);  // the heading
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string field;
        for (std::size_t i = 0; i <= column && fields >> field; ++i) {}
        inodes.insert(field);
    }
    return inodes;
}

// The descriptors of this process that are raw or packet sockets.
std::vector<std::string> RawOrPacketDescriptors() {
    std::set<std::string> inodes = SocketInodes("raw", 9);
    inodes.merge(SocketInodes("packet", 8));
    std::vector<std::string> found;
    DIR* folder = ::opendir("/proc/self/fd");
    while (const dirent* entry = folder ? ::readdir(folder) : nullptr) {
        char target[256] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        if (::readlink(link.c_str(), target, sizeof target - 1) <= 0) continue;
        const std::string text = target;
        if (text.rfind("socket:[", 0) == 0 && inodes.count(text.substr(8, text.size() - 9)))
            found.push_back(link + " " + text);
    }
    if (folder) ::closedir(folder);
    return found;
}

using LabDroppedPrivilege = test::LabTest;

TEST_F(LabDroppedPrivilege, HelperFindsEchoAnswersSweepsAndMacs) {
    std::string error;
    std::vector<std::unique_ptr<ProbeHelperLink>> started;
    for (int i = 0; i < 2; ++i) {
        started.push_back(ProbeHelperLink::Start(QAMO_TEST_PROBE_HELPER, error));
        ASSERT_TRUE(started.back()) << error;
    }
    ASSERT_TRUE(DropAllCapabilities(error)) << error;
    for (const char* set : {"CapInh:", "CapPrm:", "CapEff:", "CapAmb:", "CapBnd:"})
        EXPECT_EQ(CapabilityLine(set), std::string(set) + "\t0000000000000000");
    EXPECT_FALSE(OpenRawIcmpSocket()) << "no new raw socket without the capability";
    ASSERT_EQ(ProbeEchoSocketMode(), EchoSocketMode::None) << "the lab allows no datagram socket";

    CancelEvent cancel;
    HelperProbes probes(ProbeHelperSource(QAMO_TEST_PROBE_HELPER, std::move(started)), cancel.Handle());
    EXPECT_EQ(probes.EchoMode(), EchoSocketMode::Raw);
    EXPECT_EQ(probes.Ping("192.168.1.10", 500), 1);
    EXPECT_EQ(probes.Ping("192.168.1.60", 500), 0);
    EXPECT_EQ(probes.Ping("198.51.100.7", 500), -1);

    // .31 answers echo but was never asked before: its MAC comes from the
    // helper's ARP request unless the echo filled the table.
    ToolState state;
    state.m_settings.InitServerSettings();
    RecordingScanObserver observer;
    ScanRange(state, "192.168.1.29", "192.168.1.31", {false, false}, {probes, observer});
    ASSERT_EQ(state.m_hosts.size(), 3u);
    EXPECT_EQ(state.m_hosts[0].state & HOST_REACHABLE, 0);
    EXPECT_EQ(state.m_hosts[1].mac, "02:3A:7D:00:00:30");
    EXPECT_EQ(state.m_hosts[2].mac, "02:3A:7D:00:00:31");
    EXPECT_NE(state.m_hosts[2].state & HOST_QAMO_DEVICE, 0);

    // An address that answers ARP but never echo: only an ARP request of the
    // helper can find it.
    std::string mac;
    EXPECT_TRUE(probes.LookupMacAddress("192.168.1.50", mac));
    EXPECT_EQ(mac, "02:10:00:00:00:50");
    EXPECT_FALSE(probes.LookupMacAddress("192.168.1.61", mac)) << "a silent address has no MAC";

    // The sweep goes through the helper's engine, with Ping's outcomes.
    std::map<std::size_t, int> outcomes;
    ASSERT_TRUE(probes.EchoSweeper().Sweep(
        {"192.168.1.10", "192.168.1.60", "198.51.100.7", "192.168.1.30"}, 500,
        [&](std::size_t index, const SweepEcho& echo) { outcomes[index] = echo.echo; }, {}));
    EXPECT_EQ(outcomes, (std::map<std::size_t, int>{{0, 1}, {1, 0}, {2, -1}, {3, 1}}));
    // The loss it measured comes back too: no frame lost in this lab.
    const SweepLoss loss = probes.EchoSweeper().LastLoss();
    EXPECT_EQ(loss.answered, 2U);
    EXPECT_EQ(loss.answeredLate, 0U);

    EXPECT_EQ(RawOrPacketDescriptors(), std::vector<std::string>{})
        << "this process holds no raw or packet socket";
}

TEST_F(LabDroppedPrivilege, CancelEndsAHelperSweepAndPingAtOnce) {
    std::string error;
    std::vector<std::unique_ptr<ProbeHelperLink>> started;
    started.push_back(ProbeHelperLink::Start(QAMO_TEST_PROBE_HELPER, error));
    ASSERT_TRUE(started.back()) << error;
    started.push_back(ProbeHelperLink::Start(QAMO_TEST_PROBE_HELPER, error));
    ASSERT_TRUE(started.back()) << error;
    ASSERT_TRUE(DropAllCapabilities(error)) << error;
    CancelEvent cancel;
    HelperProbes probes(ProbeHelperSource(QAMO_TEST_PROBE_HELPER, std::move(started)), cancel.Handle());
    std::vector<std::string> silent;
    for (int i = 100; i < 164; ++i) silent.push_back("192.168.1." + std::to_string(i));

    std::stop_source stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop.request_stop();
    });
    const auto began = std::chrono::steady_clock::now();
    const bool completed = probes.EchoSweeper().Sweep(
        silent, 10000, [](std::size_t, const SweepEcho&) {}, stop.get_token());
    const auto took = std::chrono::steady_clock::now() - began;
    stopper.join();
    EXPECT_FALSE(completed);
    // Far below the 10 s time-out; generous for a loaded machine.
    EXPECT_LT(took, std::chrono::seconds(5));

    // The helper serves on after the cancel; a raised cancel ends a Ping
    // with -1, never 0.
    EXPECT_EQ(probes.Ping("192.168.1.10", 500), 1);
    cancel.Raise();
    EXPECT_EQ(probes.Ping("192.168.1.60", 10000), -1);
}

}  // namespace
}  // namespace qamo
