// A scripted stand-in for the network probes, for logic and window tests.
// Each address answers as scripted (an unscripted address is silent: Ping 0,
// no MAC, no name, no open port), every call is appended to a log in the form
// "Ping 192.168.1.5 500", "LookupMacAddress 192.168.1.5",
// "ResolveHostName 192.168.1.5", "AskHostForName 192.168.1.5",
// "TestTcpPort 192.168.1.5 60117",
// "GetLocalHostName", "GetLocalIPv4Addresses", and an optional hook runs
// inside each call so a test can look at the world while a probe "blocks".
// Safe to call from a worker thread while another thread reads the log.
// Its sweep engine (FakeEchoSweep) answers from the same script and logs
// each address's echo request the same way, so "one echo request per
// address" reads alike in both modes of the searches.
#pragma once

#include "net/EchoSweep.h"
#include "net/Probes.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace qamo {

// What a probe throws that is no std::exception.
struct ScriptedOddFailure {};

struct ScriptedHost {
    int ping = 0;                     // 1 answers, 0 times out, -1 fails
    std::optional<std::string> mac;   // ARP answer, if any
    std::optional<std::string> name;  // reverse name, if any
    std::set<std::string> openPorts;  // ports that accept a connection
    bool throwOnPing = false;         // Ping throws std::runtime_error
    bool throwOtherOnPing = false;    // Ping throws something that is no std::exception
    bool throwOnMac = false;          // LookupMacAddress throws std::runtime_error
    // What the sweep engine learns beside the echo (net/EchoSweep.h): an
    // ARP answer (the sweep then brings mac), or a request that never left.
    bool answersArp = false;
    SweepUnsent unsent = SweepUnsent::No;
    // A second MAC the sweep (and a confirmation) hears for the address.
    std::string conflictMac = {};
    // What asking it once more finds (Probes::ConfirmSilence). Unscripted:
    // ArpAnswered when it answers ARP, EchoAnswered when it answers ping,
    // else Confirmed. A lossy link: ping 0 (the first request was lost) and
    // confirm EchoAnswered.
    std::optional<Silence> confirm = {};
    // What the host itself answers when asked for its name (NetBIOS, mDNS).
    HostName ownName = {};
};

// The scripted sweep engine: "sends" every address in list order through
// Probes::Ping (logged and scripted like any echo request), then reports the
// outcomes in an order unlike the list's: the answers first, last sent first,
// then the others in list order. A stop requested meanwhile (for example by
// a test's hook) ends it before the next send or report.
class FakeEchoSweep final : public EchoSweep {
public:
    // extras fills in what the engine learns beside the echo code.
    using Extras = std::function<void(const std::string& address, SweepEcho& outcome)>;
    FakeEchoSweep(Probes& probes, Extras extras) : m_probes(probes), m_extras(std::move(extras)) {}

    bool Sweep(const std::vector<std::string>& addresses, std::uint32_t timeoutMs,
               const SweepResultHandler& onResult, std::stop_token stop) override {
        {
            std::lock_guard lock(m_mutex);
            m_sweeps.push_back(addresses);
        }
        std::vector<SweepEcho> outcomes(addresses.size());
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            if (stop.stop_requested()) return false;
            try {
                outcomes[i].echo = m_probes.Ping(addresses[i], timeoutMs);
            } catch (...) {
                outcomes[i].error = std::current_exception();
            }
            m_extras(addresses[i], outcomes[i]);
        }
        std::vector<std::size_t> order(addresses.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        const auto answered = [&](std::size_t i) { return !outcomes[i].error && outcomes[i].echo == 1; };
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            if (answered(a) != answered(b)) return answered(a);
            return answered(a) && a > b;
        });
        for (const std::size_t i : order) {
            if (stop.stop_requested()) return false;
            onResult(i, outcomes[i]);
        }
        return true;
    }

    // What each sweep reports as its measured loss.
    SweepLoss loss;
    SweepLoss LastLoss() const override { return loss; }

    // The address lists of every sweep so far (a free search's batches).
    std::vector<std::vector<std::string>> Sweeps() const {
        std::lock_guard lock(m_mutex);
        return m_sweeps;
    }

private:
    Probes& m_probes;
    Extras m_extras;
    mutable std::mutex m_mutex;
    std::vector<std::vector<std::string>> m_sweeps;
};

class FakeProbes : public Probes {
public:
    // The script of address (created silent on first use). Script before the
    // code under test runs.
    ScriptedHost& Host(const std::string& address) { return m_hosts[address]; }

    // Convenience: an address that answers, with an optional MAC and name.
    ScriptedHost& Answering(const std::string& address, std::optional<std::string> mac = {},
                            std::optional<std::string> name = {}) {
        ScriptedHost& host = Host(address);
        host.ping = 1;
        host.mac = std::move(mac);
        host.name = std::move(name);
        return host;
    }

    void SetLocalHostName(std::string name) { m_localHostName = std::move(name); }
    void SetLocalAddresses(std::string joined) { m_localAddresses = std::move(joined); }
    // Pretends this process may not send echo requests.
    bool echoAllowed = true;
    bool CanSendEchoRequests() override { return echoAllowed; }

    // The link state each GetLinkState call returns, in turn (the last one
    // repeats); empty: not known.
    std::vector<LinkState> linkStates;
    LinkState GetLinkState(const std::string& address) override {
        Record("GetLinkState " + address, {});
        std::lock_guard lock(m_mutex);
        if (linkStates.empty()) return {};
        const LinkState state = linkStates.front();
        if (linkStates.size() > 1) linkStates.erase(linkStates.begin());
        return state;
    }
    // The sweep engine; without it (false) the parallel searches get the
    // default, Ping one address after the other.
    bool sweepAvailable = true;
    EchoSweep& EchoSweeper() override { return sweepAvailable ? sweep : Probes::EchoSweeper(); }
    FakeEchoSweep sweep{*this, [this](const std::string& address, SweepEcho& outcome) {
                            std::lock_guard lock(m_mutex);
                            const auto found = m_hosts.find(address);
                            if (found == m_hosts.end()) return;
                            // Windows' engine hears no ARP: the table tells afterwards.
                            if (arpFromNeighbourTable) return;
                            outcome.arpAnswered = found->second.answersArp;
                            if (found->second.answersArp && found->second.mac)
                                outcome.mac = *found->second.mac;
                            outcome.unsent = found->second.unsent;
                            outcome.conflictMac = found->second.conflictMac;
                            if (outcome.unsent != SweepUnsent::No) outcome.echo = -1;
                        }};

    // Set: the sweep engine learns nothing of ARP (as on Windows), and
    // AnsweredArpLately reports the hosts that answer ARP.
    bool arpFromNeighbourTable = false;
    std::vector<bool> AnsweredArpLately(const std::vector<std::string>& addresses) override {
        if (!arpFromNeighbourTable) return {};
        std::vector<bool> answered;
        std::lock_guard lock(m_mutex);
        for (const std::string& address : addresses) {
            const auto found = m_hosts.find(address);
            answered.push_back(found != m_hosts.end() && found->second.answersArp);
        }
        return answered;
    }

    // Logged as "ConfirmSilence 192.168.1.5", one line per address.
    std::vector<SilenceCheck> ConfirmSilence(const std::vector<std::string>& addresses,
                                             std::uint32_t timeoutMs, std::stop_token stop) override {
        (void)timeoutMs;
        std::vector<SilenceCheck> checks;
        for (const std::string& address : addresses) {
            const ScriptedHost host = Record("ConfirmSilence " + address, address);
            SilenceCheck check;
            if (cancelled || stop.stop_requested()) {
                checks.push_back(check);
                continue;
            }
            check.silence = host.confirm.value_or(host.answersArp  ? Silence::ArpAnswered
                                                  : host.ping == 1 ? Silence::EchoAnswered
                                                                   : Silence::Confirmed);
            if (check.silence == Silence::ArpAnswered || check.silence == Silence::EchoAnswered)
                check.mac = host.mac.value_or("");
            check.conflictMac = host.conflictMac;
            checks.push_back(check);
        }
        return checks;
    }

    // Runs inside every probe call, after it was logged, with the log line.
    std::function<void(const std::string& call)> onCall;

    std::vector<std::string> Calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // The logged calls whose text starts with prefix (e.g. "Ping ").
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const {
        std::vector<std::string> matching;
        for (const std::string& call : Calls())
            if (call.rfind(prefix, 0) == 0) matching.push_back(call);
        return matching;
    }
    void ClearCalls() {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
    }

    // Set: every echo request gets this code whatever the script says
    // (kEchoNotSent: a network without a route).
    std::optional<int> everyPing;

    // As the real probes: after Cancel() every probe fails until Resume().
    void Cancel() override {
        cancelled = true;
        ++cancels;
    }
    void Resume() override { cancelled = false; }
    std::atomic<bool> cancelled{false};
    std::atomic<int> cancels{0};

    int Ping(const std::string& address, std::uint32_t timeoutMs) override {
        const ScriptedHost host = Record("Ping " + address + " " + std::to_string(timeoutMs), address);
        if (cancelled) return -1;
        if (host.throwOnPing) throw std::runtime_error("scripted echo failure");
        if (host.throwOtherOnPing) throw ScriptedOddFailure{};
        return everyPing.value_or(host.ping);
    }

    bool ResolveHostName(const std::string& address, std::string& name) override {
        const ScriptedHost host = Record("ResolveHostName " + address, address);
        name.clear();
        if (cancelled || !host.name) return false;
        name = *host.name;
        return true;
    }

    HostName AskHostForName(const std::string& address) override {
        const ScriptedHost host = Record("AskHostForName " + address, address);
        if (cancelled) return {};
        return host.ownName;
    }

    bool TestTcpPort(const std::string& address, const std::string& port) override {
        const ScriptedHost host = Record("TestTcpPort " + address + " " + port, address);
        return !cancelled && host.openPorts.count(port) != 0;
    }

    bool LookupMacAddress(const std::string& address, std::string& mac) override {
        const ScriptedHost host = Record("LookupMacAddress " + address, address);
        if (host.throwOnMac) throw std::runtime_error("scripted ARP failure");
        if (cancelled || !host.mac) return false;
        mac = *host.mac;
        return true;
    }

    std::string GetLocalHostName() override {
        Record("GetLocalHostName", {});
        return m_localHostName;
    }

    std::string GetLocalIPv4Addresses() override {
        Record("GetLocalIPv4Addresses", {});
        return m_localAddresses;
    }

private:
    // Logs the call, runs the hook, and returns the address's script.
    ScriptedHost Record(const std::string& call, const std::string& address) {
        ScriptedHost host;
        {
            std::lock_guard lock(m_mutex);
            m_calls.push_back(call);
            const auto found = m_hosts.find(address);
            if (found != m_hosts.end()) host = found->second;
        }
        if (onCall) onCall(call);
        return host;
    }

    mutable std::mutex m_mutex;
    std::map<std::string, ScriptedHost> m_hosts;
    std::vector<std::string> m_calls;
    std::string m_localHostName;
    std::string m_localAddresses;
};

}  // namespace qamo
