// The probe helper's ARP limit seen from the lab's LAN: a client that asks
// the helper faster than allowed gets no more ARP requests onto the link.
// The requests are counted where they arrive, on the lab's bridge (an
// nftables counter in its namespace), not where the helper says it sent
// them. Each check counts requests for an address only its own step asks
// for, so another lab on this machine (which has its own bridge) cannot
// change the figures.
#include "LabFixture.h"
#include "net/Ipv4Address.h"
#include "net/ProbeHelperLink.h"
#include "probe/ProbeRateLimit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace qamo {
namespace {

// The lab's bridge namespace: the PC's name with its role replaced.
std::string BridgeNamespace() {
    std::string name = lab::Variable("PC_NS");
    const std::size_t role = name.rfind("-pc");
    if (role == std::string::npos || role + 3 != name.size()) return {};
    return name.replace(role, 3, "-br");
}

std::string Run(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        if (::pclose(pipe) != 0) output.clear();
    }
    return output;
}

// Counts every ARP request that enters the bridge from any port, by the
// address it asks for, for as long as it lives.
class ArpRequestCounter {
public:
    ArpRequestCounter(std::string bridge, const std::vector<std::string>& targets)
        : m_bridge(std::move(bridge)) {
        std::string rules =
            "table bridge qamo_arp_count {\n chain count {\n"
            "  type filter hook prerouting priority 0; policy accept;\n";
        for (const std::string& target : targets)
            rules += "  ether type arp arp operation request arp daddr ip " + target + " counter comment \"" +
                     target + "\"\n";
        rules += " }\n}\n";
        m_ready = std::system(
                      ("printf '%s' '" + rules + "' | ip netns exec " + m_bridge + " nft -f -").c_str()) == 0;
    }
    ~ArpRequestCounter() {
        (void)std::system(("ip netns exec " + m_bridge + " nft delete table bridge qamo_arp_count").c_str());
    }
    bool Ready() const { return m_ready; }
    // The requests for target so far; -1 when the counter cannot be read.
    long Count(const std::string& target) const {
        const std::string table = Run("ip netns exec " + m_bridge + " nft list table bridge qamo_arp_count");
        const std::regex rule("counter packets ([0-9]+) bytes [0-9]+ comment \"" +
                              std::regex_replace(target, std::regex("\\."), "\\.") + "\"");
        std::smatch match;
        return std::regex_search(table, match, rule) ? std::stol(match[1]) : -1;
    }

private:
    std::string m_bridge;
    bool m_ready = false;
};

class LabHelperRate : public test::LabTest {
protected:
    void SetUp() override {
        LabTest::SetUp();
        if (IsSkipped()) return;
        std::string error;
        m_helper = ProbeHelperLink::Start(QAMO_TEST_PROBE_HELPER, error);
        ASSERT_TRUE(m_helper) << error;
        if (!m_helper->CanRequestArp()) GTEST_SKIP() << "the helper kept no ARP socket here";
        ASSERT_FALSE(BridgeNamespace().empty());
    }
    std::unique_ptr<ProbeHelperLink> m_helper;
};

// A host that answers ARP (and ignores echo): each lookup asks once, and a
// client that asks again the moment it has the answer waits for the gap.
TEST_F(LabHelperRate, LookupsAskedBackToBackEachSendOneRequestAtTheGap) {
    const std::string target = lab::Variable("NO_ECHO_HOST");
    ArpRequestCounter counter(BridgeNamespace(), {target});
    ASSERT_TRUE(counter.Ready()) << "nft in the lab's bridge namespace";
    constexpr int kLookups = 8;
    const auto start = std::chrono::steady_clock::now();
    for (std::uint32_t id = 1; id <= kLookups; ++id) {
        probe::Request request;
        request.type = probe::RequestType::ArpLookup;
        request.id = id;
        request.address = *Ipv4Address::Parse(target);
        request.timeoutMs = 1000;
        const std::optional<probe::Reply> reply = m_helper->Exchange(request, -1);
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->type, probe::ReplyType::MacResult);
        EXPECT_TRUE(reply->found) << "lookup " << id;
    }
    // The gap lies between the end of one request and the start of the next:
    // the whole cannot be quicker, however fast the lab answers.
    EXPECT_GE(std::chrono::steady_clock::now() - start, (kLookups - 1) * probe::kSameTargetArpGap);
    EXPECT_EQ(counter.Count(target), kLookups);
}

// A sweep that names a silent address five times asks it as often as a
// sweep that names it once (its tries, however many the engine gives it).
TEST_F(LabHelperRate, ASweepNamingAnAddressFiveTimesAsksItAsOftenAsOnce) {
    const std::string once = "192.168.1.61";
    const std::string often = "192.168.1.62";
    ArpRequestCounter counter(BridgeNamespace(), {once, often});
    ASSERT_TRUE(counter.Ready()) << "nft in the lab's bridge namespace";
    const auto sweep = [&](const std::vector<std::string>& texts) {
        std::vector<Ipv4Address> targets;
        for (const std::string& text : texts) targets.push_back(*Ipv4Address::Parse(text));
        std::size_t outcomes = 0;
        const auto end = m_helper->Sweep(
            targets, 300, {}, [&](const probe::SweepOutcome&) { ++outcomes; }, [](const probe::Reply&) {}, -1,
            -1);
        EXPECT_EQ(end, ProbeHelperLink::SweepEnd::Completed);
        EXPECT_EQ(outcomes, texts.size());
    };
    sweep({once});
    sweep({often, often, often, often, often});
    const long askedOnce = counter.Count(once);
    EXPECT_GE(askedOnce, 1);
    EXPECT_EQ(counter.Count(often), askedOnce);
}

}  // namespace
}  // namespace qamo
