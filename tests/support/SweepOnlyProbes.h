// Probes that do nothing but hand out a sweep engine: for the tests of what
// is built on EchoSweeper() alone (Probes::ConfirmSilence). Every other probe
// finds nothing.
#pragma once

#include "net/Probes.h"

#include <string>

namespace qamo {

class SweepOnlyProbes : public Probes {
public:
    explicit SweepOnlyProbes(EchoSweep& engine) : m_engine(engine) {}

    int Ping(const std::string&, std::uint32_t) override { return 0; }
    bool ResolveHostName(const std::string&, std::string&) override { return false; }
    HostName AskHostForName(const std::string&) override { return {}; }
    bool TestTcpPort(const std::string&, const std::string&) override { return false; }
    bool LookupMacAddress(const std::string&, std::string&) override { return false; }
    std::string GetLocalHostName() override { return {}; }
    std::string GetLocalIPv4Addresses() override { return {}; }
    EchoSweep& EchoSweeper() override { return m_engine; }

private:
    EchoSweep& m_engine;
};

}  // namespace qamo
