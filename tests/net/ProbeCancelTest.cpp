// Cutting probes short: the shared socket wait ends on its deadline, on
// readiness and on a cancel event (which wins), and a TCP connect to a port
// that never answers ends at the injected time-out or at once when
// cancelled. Everything on 127.0.0.1.
#include "FdCount.h"
#include "LoopbackListener.h"
#include "net/CancelEvent.h"
#include "net/DeadlineWait.h"
#include "net/NetTools.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace qamo {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using test::FullLoopbackListener;

milliseconds Since(Clock::time_point start) {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

// Raises the event after delay from a second thread, as Ctrl-C does.
class DelayedCancel {
public:
    DelayedCancel(const CancelEvent& event, milliseconds delay)
        : m_thread([&event, delay] {
              std::this_thread::sleep_for(delay);
              event.Raise();
          }) {}

private:
    std::jthread m_thread;
};

TEST(WaitForSocket, EndsOnReadinessDeadlineOrCancelAndCancelWins) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const UniqueFd readEnd(ends[0]);
    const UniqueFd writeEnd(ends[1]);
    CancelEvent cancel;

    auto start = Clock::now();
    EXPECT_EQ(WaitForSocket(readEnd.Get(), POLLIN, start + milliseconds(50), cancel.Handle()).outcome,
              WaitOutcome::TimedOut);
    EXPECT_GE(Since(start), milliseconds(50));
    EXPECT_EQ(WaitForSocket(readEnd.Get(), POLLIN, start - milliseconds(1), kNoCancelFd).outcome,
              WaitOutcome::TimedOut);

    ASSERT_EQ(::write(writeEnd.Get(), "x", 1), 1);
    const WaitResult ready =
        WaitForSocket(readEnd.Get(), POLLIN, Clock::now() + milliseconds(1000), kNoCancelFd);
    EXPECT_EQ(ready.outcome, WaitOutcome::Ready);
    EXPECT_NE(ready.revents & POLLIN, 0);

    // Ready and cancelled at the same time: the cancel decides.
    cancel.Raise();
    cancel.Raise();  // harmless twice, and it stays raised
    for (int round = 0; round < 2; ++round) {
        start = Clock::now();
        EXPECT_EQ(WaitForSocket(readEnd.Get(), POLLIN, start + milliseconds(5000), cancel.Handle()).outcome,
                  WaitOutcome::Cancelled);
        EXPECT_LT(Since(start), milliseconds(1000));
    }
}

TEST(LoopbackTcpPort, SilentPortEndsAtTheInjectedTimeOut) {
    FullLoopbackListener silent;
    ASSERT_TRUE(silent.IsReady()) << "could not fill the accept queue of a loopback listener";
    NetTools tools(kNoCancelFd, 300);
    const int before = test::OpenFdCount();
    const auto start = Clock::now();
    EXPECT_FALSE(tools.TestTcpPort("127.0.0.1", silent.PortText()));
    EXPECT_GE(Since(start), milliseconds(300));
    EXPECT_LT(Since(start), milliseconds(1500));
    EXPECT_EQ(test::OpenFdCount(), before);
}

TEST(LoopbackTcpPort, CancelEndsAConnectUnderWayAtOnce) {
    FullLoopbackListener silent;
    ASSERT_TRUE(silent.IsReady()) << "could not fill the accept queue of a loopback listener";
    CancelEvent cancel;
    NetTools tools(cancel.Handle());  // the full 21 s connect time-out
    const int before = test::OpenFdCount();
    const auto start = Clock::now();
    {
        DelayedCancel ctrlC(cancel, milliseconds(100));
        EXPECT_FALSE(tools.TestTcpPort("127.0.0.1", silent.PortText()));
    }
    EXPECT_LT(Since(start), milliseconds(1000));
    EXPECT_EQ(test::OpenFdCount(), before);

    // Once raised, every later probe ends at once, even an echo request that
    // would be answered: a cancelled Ping is -1, never the "no answer" that a
    // free search would count as a free address.
    EXPECT_FALSE(tools.TestTcpPort("127.0.0.1", silent.PortText()));
    EXPECT_EQ(tools.Ping("127.0.0.1", 5000), -1);
    EXPECT_LT(Since(start), milliseconds(2000));
}

}  // namespace
}  // namespace qamo
