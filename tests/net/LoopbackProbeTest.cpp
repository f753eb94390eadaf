// Probes that need no lab: everything here talks to 127.0.0.1 only.
#include "FdCount.h"
#include "LoopbackListener.h"
#include "net/EchoSocket.h"
#include "net/NetTools.h"
#include "net/Probes.h"
#include "net/UniqueFd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace qamo {
namespace {

using test::LoopbackPort;
using test::OpenFdCount;

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(UniqueFd, ClosesOnceWhenTheLastOwnerGoes) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    UniqueFd writeEnd(ends[1]);
    {
        UniqueFd readEnd(ends[0]);
        UniqueFd moved(std::move(readEnd));
        // The moved-from owner is what this looks at.
        EXPECT_FALSE(readEnd.IsValid());  // NOLINT(bugprone-use-after-move)
        EXPECT_TRUE(IsOpen(ends[0]));
    }
    EXPECT_FALSE(IsOpen(ends[0]));
    writeEnd = UniqueFd();
    EXPECT_FALSE(IsOpen(ends[1]));
}

TEST(LoopbackTcpPort, ListeningPortAcceptsAndNoSocketStaysOpen) {
    LoopbackPort listener(0, true);
    ASSERT_TRUE(listener.IsReady());
    ASSERT_LE(listener.Port(), 65500) << "the kernel's free port lies beyond the probe's range";
    NetTools tools;
    const int before = OpenFdCount();
    EXPECT_TRUE(tools.TestTcpPort("127.0.0.1", listener.PortText()));
    EXPECT_TRUE(tools.TestTcpPort("127.0.0.1", listener.PortText() + "x"));
    EXPECT_TRUE(tools.TestTcpPort("127.0.0.1", " +" + listener.PortText()));
    EXPECT_EQ(OpenFdCount(), before);
}

TEST(LoopbackTcpPort, RefusedPortAndRejectedTextsGiveFalse) {
    LoopbackPort boundOnly(0, false);
    ASSERT_TRUE(boundOnly.IsReady());
    NetTools tools;
    const int before = OpenFdCount();
    EXPECT_FALSE(tools.TestTcpPort("127.0.0.1", boundOnly.PortText()));
    for (const char* port : {"0", "65501", "abc", "", "-1"}) {
        EXPECT_FALSE(tools.TestTcpPort("127.0.0.1", port)) << "port text \"" << port << "\"";
    }
    EXPECT_EQ(OpenFdCount(), before);
}

TEST(LoopbackPing, AnswersWhenEchoSocketsAreAllowed) {
    NetTools tools;
    const int before = OpenFdCount();
    // A raw socket on loopback also sees our own request go by: it must be
    // skipped, not taken for the answer or an error.
    const int expected = ProbeEchoSocketMode() == EchoSocketMode::None ? kEchoNotSent : 1;
    EXPECT_EQ(tools.Ping("127.0.0.1", 500), expected);
    EXPECT_EQ(tools.Ping("127.0.0.1", 500), expected);
    EXPECT_EQ(OpenFdCount(), before);
}

}  // namespace
}  // namespace qamo
