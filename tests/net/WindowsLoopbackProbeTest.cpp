// The Windows probes (IP Helper, Winsock) against 127.0.0.1 only, under
// Wine in a namespace that holds nothing but loopback (tools/wine-run.sh).
#include "net/LocalHost.h"
#include "net/NetTools.h"
#include "net/WinsockSession.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <string>

namespace qamo {
namespace {

// A TCP socket bound to a free loopback port, listening or not (then a
// connection is refused).
class LoopbackPort {
public:
    explicit LoopbackPort(bool listening) : m_socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof address;
        m_ready = m_socket != INVALID_SOCKET &&
                  ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
                  (!listening || ::listen(m_socket, 8) == 0);
        m_port = ntohs(address.sin_port);
    }
    ~LoopbackPort() {
        if (m_socket != INVALID_SOCKET) ::closesocket(m_socket);
    }
    bool IsReady() const { return m_ready; }
    std::string PortText() const { return std::to_string(m_port); }
    int Port() const { return m_port; }

private:
    WinsockSession m_winsock;
    SOCKET m_socket;
    bool m_ready = false;
    int m_port = 0;
};

TEST(WindowsTcpPort, ListeningPortAcceptsRefusedPortAndBadTextsDoNot) {
    const LoopbackPort listening(true);
    const LoopbackPort boundOnly(false);
    ASSERT_TRUE(listening.IsReady());
    ASSERT_TRUE(boundOnly.IsReady());
    ASSERT_LE(listening.Port(), 65500) << "the free port lies beyond the probe's range";
    NetTools tools;
    EXPECT_TRUE(tools.TestTcpPort("127.0.0.1", listening.PortText()));
    EXPECT_TRUE(tools.TestTcpPort("127.0.0.1", " +" + listening.PortText() + "x"));
    EXPECT_FALSE(tools.TestTcpPort("127.0.0.1", boundOnly.PortText()));
    for (const char* port : {"0", "65501", "abc", "", "-1"}) {
        EXPECT_FALSE(tools.TestTcpPort("127.0.0.1", port)) << "port text \"" << port << "\"";
    }
}

TEST(WindowsPing, LoopbackAnswersAndTextsThatAreNoAddressFail) {
    NetTools tools;
    EXPECT_EQ(tools.Ping("127.0.0.1", 1000), 1);
    EXPECT_EQ(tools.Ping("127.0.0.1", 1000), 1);  // a fresh handle each time
    EXPECT_EQ(tools.Ping("255.255.255.255", 500), -1);
    EXPECT_EQ(tools.Ping("keine-adresse", 500), -1);
}

TEST(WindowsLocalHost, LoopbackIsNoAddressOfThisPc) {
    // The namespace holds loopback only: no address, and no MAC for it.
    EXPECT_EQ(GetLocalIPv4Addresses(), "");
    EXPECT_FALSE(GetLocalHostName().empty());
    std::string mac = "unchanged";
    EXPECT_FALSE(LookupMacAddress("127.0.0.1", mac));
    EXPECT_FALSE(LookupMacAddress("keine-adresse", mac));
    EXPECT_EQ(mac, "unchanged");
}

}  // namespace
}  // namespace qamo
