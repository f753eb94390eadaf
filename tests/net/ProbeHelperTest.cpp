// qamo-ip-probe as a process, driven through its channel without a network:
// it says Hello, refuses what it must not send, ends on a malformed message
// and when its peer closes, keeps no privilege, and
// answers echo requests to loopback. Only loopback is ever addressed.
#include "net/HelperProbes.h"
#include "net/ProbeChannel.h"
#include "net/ProbeHelperLink.h"
#include "net/UniqueFd.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>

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
        // Started by root it became the overflow user, with its sockets.
        EXPECT_EQ(status.at("Uid"), "65534\t65534\t65534\t65534");
        EXPECT_EQ(status.at("Gid"), "65534\t65534\t65534\t65534");
        EXPECT_EQ(status.at("Groups"), "");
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

}  // namespace
}  // namespace qamo::probe
