// qamo-ip-probe as a process, driven through its channel without a network:
// it says Hello, refuses what it must not send, ends on a malformed message
// and when its peer closes, keeps no privilege, and
// answers echo requests to loopback. Only loopback is ever addressed.
#include "net/HelperProbes.h"
#include "net/ProbeChannel.h"
#include "net/ProbeHelperLink.h"
#include "net/UniqueFd.h"
#include "probe/HelperSlot.h"
#include "probe/IsolatedUser.h"
#include "probe/ProbeRateLimit.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace qamo::probe {
namespace {

// The helper started by hand, so that the test can write any bytes.
class RawHelper {
public:
    explicit RawHelper(bool withChannel = true) {
        int ends[2] = {-1, -1};
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
        m_channel.Reset(ends[0]);
        UniqueFd theirs(ends[1]);
        m_pid = ::fork();
        if (m_pid == 0) {
            if (withChannel) {
                ::dup2(theirs.Get(), 3);
            } else {
                ::close(3);
            }
            char name[] = "qamo-ip-probe";
            char* const argv[] = {name, nullptr};
            char* const envp[] = {nullptr};
            ::execve(QAMO_TEST_PROBE_HELPER, argv, envp);
            ::_exit(127);
        }
    }
    ~RawHelper() {
        m_channel.Reset();
        if (m_pid > 0) Wait();
    }
    int Channel() const { return m_channel.Get(); }
    pid_t Pid() const { return m_pid; }
    void Close() { m_channel.Reset(); }
    // The helper's exit status once it ended.
    int Wait() {
        int status = 0;
        const pid_t pid = std::exchange(m_pid, -1);
        if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    bool Write(const Message& message) { return SendMessage(m_channel.Get(), message); }
    std::optional<Reply> Read() {
        pollfd entry{m_channel.Get(), POLLIN, 0};
        if (::poll(&entry, 1, 20000) != 1) return std::nullopt;
        Message message;
        if (ReceiveMessage(m_channel.Get(), message) != ReceiveStatus::Received) return std::nullopt;
        return ReadReply(message.data(), message.size());
    }

private:
    UniqueFd m_channel;
    pid_t m_pid = -1;
};

std::map<std::string, std::string> ProcessStatus(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::map<std::string, std::string> fields;
    for (std::string line; std::getline(status, line);) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        fields[line.substr(0, colon)] = value;
    }
    return fields;
}

Request Ping(const char* address, std::uint32_t timeoutMs, std::uint32_t id) {
    Request request;
    request.type = RequestType::Ping;
    request.id = id;
    request.address = *Ipv4Address::Parse(address);
    request.timeoutMs = timeoutMs;
    return request;
}

TEST(ProbeHelper, SaysHelloKeepingNoPrivilege) {
    RawHelper helper;
    const std::optional<Reply> hello = helper.Read();
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->type, ReplyType::Hello);
    const auto status = ProcessStatus(helper.Pid());
    for (const char* set : {"CapInh", "CapPrm", "CapEff", "CapAmb"})
        EXPECT_EQ(status.at(set), "0000000000000000") << set;
    if (::geteuid() == 0) {
        // Started by root it became a user of its own, with its sockets:
        // no account's, not the overflow user's, one id for every field.
        const std::string uid = status.at("Uid").substr(0, status.at("Uid").find('\t'));
        EXPECT_EQ(status.at("Uid"), uid + "\t" + uid + "\t" + uid + "\t" + uid);
        EXPECT_EQ(status.at("Gid"), status.at("Uid"));
        EXPECT_GE(std::stoul(uid), qamo::probe::kIsolatedIdFirst);
        EXPECT_EQ(::getpwuid(static_cast<uid_t>(std::stoul(uid))), nullptr);
        EXPECT_EQ(status.at("Groups"), "");
        // A second helper gets another id: neither may signal the other.
        RawHelper other;
        ASSERT_TRUE(other.Read());
        EXPECT_NE(ProcessStatus(other.Pid()).at("Uid"), status.at("Uid"));
        EXPECT_EQ(hello->flags & (kHelloRawIcmp | kHelloArpSocket), kHelloRawIcmp | kHelloArpSocket);
    }
    helper.Close();
    EXPECT_EQ(helper.Wait(), 0) << "ends when its peer closes";
}

TEST(ProbeHelper, RefusesForbiddenRequestsAndEndsOnMalformedOnes) {
    RawHelper helper;
    ASSERT_TRUE(helper.Read());
    ASSERT_TRUE(helper.Write(WriteRequest(Ping("255.255.255.255", 500, 1))));
    std::optional<Reply> reply = helper.Read();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type, ReplyType::Refused);
    EXPECT_EQ(reply->id, 1u);
    EXPECT_EQ(reply->reason, RefusalReason::BadAddress);

    Request arp = Ping("127.0.0.1", 400, 2);
    arp.type = RequestType::ArpLookup;
    ASSERT_TRUE(helper.Write(WriteRequest(arp)));
    reply = helper.Read();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->reason, RefusalReason::BadAddress);

    // A run that does not match the targets sent before it.
    Request targets;
    targets.type = RequestType::SweepTargets;
    targets.id = 3;
    targets.targets = {*Ipv4Address::Parse("127.0.0.1"), *Ipv4Address::Parse("127.0.0.2")};
    Request run;
    run.type = RequestType::SweepRun;
    run.id = 3;
    run.count = 3;
    run.timeoutMs = 500;
    ASSERT_TRUE(helper.Write(WriteRequest(targets)));
    ASSERT_TRUE(helper.Write(WriteRequest(run)));
    reply = helper.Read();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->reason, RefusalReason::BadSweep);

    // Still serving; then one malformed message ends it.
    ASSERT_TRUE(helper.Write(WriteRequest(Ping("0.0.0.1", 500, 4))));
    ASSERT_TRUE(helper.Read());
    Message malformed = WriteRequest(Ping("127.0.0.1", 500, 5));
    malformed.push_back(0);
    ASSERT_TRUE(helper.Write(malformed));
    EXPECT_EQ(helper.Wait(), 2);
}

TEST(ProbeHelper, RefusesToRunWithoutItsChannel) {
    RawHelper helper(false);
    EXPECT_EQ(helper.Wait(), 2);
}

TEST(ProbeHelper, ProbesForwardEchoAndSweepToLoopback) {
    std::string error;
    std::vector<std::unique_ptr<ProbeHelperLink>> started;
    started.push_back(ProbeHelperLink::Start(QAMO_TEST_PROBE_HELPER, error));
    ASSERT_TRUE(started.back()) << error;
    if (!started.back()->CanSendEcho()) GTEST_SKIP() << "the helper may send no echo request here (not root)";
    started.push_back(ProbeHelperLink::Start(QAMO_TEST_PROBE_HELPER, error));
    ASSERT_TRUE(started.back()) << error;

    HelperProbes probes(ProbeHelperSource(QAMO_TEST_PROBE_HELPER, std::move(started)));
    EXPECT_TRUE(probes.CanSendEchoRequests());
    EXPECT_EQ(probes.Ping("127.0.0.1", 500), 1);
    EXPECT_EQ(probes.Ping("255.255.255.255", 500), -1);
    EXPECT_EQ(probes.Ping("not an address", 500), -1);

    const std::vector<std::string> addresses = {"127.0.0.1", "224.0.0.1", "127.0.0.2", "127.0.0.3", "abc"};
    std::map<std::size_t, int> outcomes;
    ASSERT_TRUE(probes.EchoSweeper().Sweep(
        addresses, 500, [&](std::size_t index, const SweepEcho& echo) { outcomes[index] = echo.echo; }, {}));
    EXPECT_EQ(outcomes, (std::map<std::size_t, int>{{0, 1}, {1, -1}, {2, 1}, {3, 1}, {4, -1}}));

    // A stop requested before the sweep reports nothing at all.
    std::stop_source stop;
    stop.request_stop();
    outcomes.clear();
    EXPECT_FALSE(probes.EchoSweeper().Sweep(
        {"127.0.0.1", "127.0.0.2"}, 500,
        [&](std::size_t index, const SweepEcho& echo) { outcomes[index] = echo.echo; }, stop.get_token()));
    EXPECT_TRUE(outcomes.empty());
    // And the helper still serves the next sweep.
    EXPECT_TRUE(probes.EchoSweeper().Sweep(
        {"127.0.0.4"}, 500, [&](std::size_t index, const SweepEcho& echo) { outcomes[index] = echo.echo; },
        {}));
    EXPECT_EQ(outcomes, (std::map<std::size_t, int>{{0, 1}}));
}

// The helpers this test process started (their parent is this process).
std::vector<pid_t> OwnHelpers() {
    std::vector<pid_t> helpers;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos || line.find("(qamo-ip-probe)") == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == ::getpid()) helpers.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return helpers;
}

char ProcessState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

TEST(ProbeHelper, PacesSingleEchoRequestsAtPingsUserRate) {
    RawHelper helper;
    const std::optional<Reply> hello = helper.Read();
    ASSERT_TRUE(hello);
    if ((hello->flags & kHelloEchoAllowed) == 0) GTEST_SKIP() << "the helper may send no echo request here";
    // A client that asks again the moment it has its answer: loopback
    // answers within microseconds, yet the requests leave at ping's rate.
    constexpr int kRequests = 200;
    const auto start = std::chrono::steady_clock::now();
    for (std::uint32_t id = 1; id <= kRequests; ++id) {
        ASSERT_TRUE(helper.Write(WriteRequest(Ping("127.0.0.1", 1000, id))));
        const std::optional<Reply> reply = helper.Read();
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->type, ReplyType::PingResult);
        EXPECT_EQ(reply->echo, EchoCode::Answered);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, (kRequests - 1) * kSingleEchoGap);
}

// Fills every slot of this user; one helper more ends at once without a
// Hello, and the others serve on; once one ends, a new one starts again.
TEST(ProbeHelper, OneHelperMoreThanTheUsersSlotsEndsAndTheOthersServeOn) {
    {
        // Only where no other helper of this user runs (the test's own
        // network namespace when run as root, tests/net/in-own-netns.sh).
        std::string error;
        std::vector<std::optional<HelperSlot>> probe;
        for (unsigned i = 0; i < kHelperSlots; ++i) {
            probe.push_back(HelperSlot::Claim(kHelperSlotPrefix, ::getuid(), kHelperSlots, error));
            if (!probe.back()) GTEST_SKIP() << "other helpers of this user run here " << error;
        }
    }
    std::vector<std::unique_ptr<RawHelper>> helpers;
    for (unsigned i = 0; i < kHelperSlots; ++i) {
        helpers.push_back(std::make_unique<RawHelper>());
        const std::optional<Reply> hello = helpers.back()->Read();
        ASSERT_TRUE(hello) << "helper " << i;
        ASSERT_EQ(hello->type, ReplyType::Hello);
    }
    RawHelper extra;
    EXPECT_FALSE(extra.Read());
    EXPECT_EQ(extra.Wait(), 2);

    // Every one of the first still serves (a refusal needs no network).
    for (std::uint32_t id = 1; id <= helpers.size(); ++id) {
        ASSERT_TRUE(helpers[id - 1]->Write(WriteRequest(Ping("0.0.0.1", 500, id))));
        const std::optional<Reply> reply = helpers[id - 1]->Read();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->type, ReplyType::Refused);
        EXPECT_EQ(reply->id, id);
    }
    // One ends (reaped): its slot is free for the next.
    helpers[3]->Close();
    EXPECT_EQ(helpers[3]->Wait(), 0);
    RawHelper next;
    const std::optional<Reply> hello = next.Read();
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->type, ReplyType::Hello);
}

TEST(ProbeHelper, ASweepNamingAnAddressOftenSendsToItOnceAndAnswersEveryPlace) {
    std::string error;
    std::vector<std::unique_ptr<ProbeHelperLink>> started;
    started.push_back(ProbeHelperLink::Start(QAMO_TEST_PROBE_HELPER, error));
    ASSERT_TRUE(started.back()) << error;
    if (!started.back()->CanSendEcho()) GTEST_SKIP() << "the helper may send no echo request here (not root)";
    HelperProbes probes(ProbeHelperSource(QAMO_TEST_PROBE_HELPER, std::move(started)));
    const std::vector<std::string> addresses(3000, "127.0.0.5");
    std::map<std::size_t, int> outcomes;
    ASSERT_TRUE(probes.EchoSweeper().Sweep(
        addresses, 500, [&](std::size_t index, const SweepEcho& echo) { outcomes[index] = echo.echo; }, {}));
    ASSERT_EQ(outcomes.size(), addresses.size());
    for (const auto& [index, echo] : outcomes) EXPECT_EQ(echo, 1) << index;
}

// A helper that dies or stops is a failure of every later probe, never a
// silent address; the wait for a stopped one ends.
TEST(ProbeHelper, ALostHelperFailsEveryProbeFromThenOn) {
    for (const int signal : {SIGKILL, SIGSTOP}) {
        std::string error;
        std::vector<std::unique_ptr<ProbeHelperLink>> started;
        started.push_back(ProbeHelperLink::Start(QAMO_TEST_PROBE_HELPER, error));
        ASSERT_TRUE(started.back()) << error;
        if (!started.back()->CanSendEcho())
            GTEST_SKIP() << "the helper may send no echo request here (not root)";
        const std::vector<pid_t> helpers = OwnHelpers();
        ASSERT_EQ(helpers.size(), 1u);
        HelperProbes probes(ProbeHelperSource(QAMO_TEST_PROBE_HELPER, std::move(started)));
        ASSERT_EQ(probes.Ping("127.0.0.1", 500), 1);

        ASSERT_EQ(::kill(helpers[0], signal), 0);
        // The signal has taken effect before the next request goes out.
        for (int i = 0; i < 2000 && ProcessState(helpers[0]) != (signal == SIGSTOP ? 'T' : 'Z'); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::string expected = signal == SIGSTOP ? "angehalten" : "beendet";
        try {
            probes.Ping("127.0.0.1", 500);
            ADD_FAILURE() << "no failure after signal " << signal;
        } catch (const ProbesLost& lost) {
            EXPECT_NE(std::string(lost.what()).find(expected), std::string::npos) << lost.what();
        }
        // An address no neighbour table holds (a benchmarking range), so
        // that the look-up has to ask the helper; nothing is sent to it.
        std::string mac;
        EXPECT_THROW(probes.LookupMacAddress("198.18.0.1", mac), ProbesLost);
        EXPECT_THROW(probes.EchoSweeper().Sweep({"127.0.0.1"}, 500, [](std::size_t, const SweepEcho&) {}, {}),
                     ProbesLost);
    }
    // Both are gone: this process may still end them, and did.
    for (int i = 0; i < 2000 && !OwnHelpers().empty(); ++i) {
        ::waitpid(-1, nullptr, WNOHANG);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(OwnHelpers().empty());
}

}  // namespace
}  // namespace qamo::probe
