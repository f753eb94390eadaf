#include "net/EchoSweep.h"

#include "net/NetTools.h"

#include <windows.h>

namespace qamo {

namespace {

// The Windows engine sends one echo request after the other through IP
// Helper (NetTools::Ping): the same outcomes as the parallel Linux engine,
// without its speed. A raised cancel ends the sweep before the next request.
class WindowsEchoSweep final : public EchoSweep {
public:
    explicit WindowsEchoSweep(CancelHandle cancel) : m_cancel(cancel), m_netTools(cancel) {}

    bool Sweep(const std::vector<std::string>& addresses, std::uint32_t timeoutMs,
               const SweepResultHandler& onResult, std::stop_token stop) override {
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            if (stop.stop_requested() || CancelRaised()) return false;
            SweepEcho outcome;
            try {
                outcome.echo = m_netTools.Ping(addresses[i], timeoutMs);
            } catch (...) {
                outcome.error = std::current_exception();
            }
            onResult(i, outcome);
        }
        return true;
    }

private:
    bool CancelRaised() const {
        return m_cancel != kNoCancel && ::WaitForSingleObject(m_cancel, 0) == WAIT_OBJECT_0;
    }

    CancelHandle m_cancel;
    NetTools m_netTools;
};

}  // namespace

std::unique_ptr<EchoSweep> MakeEchoSweep(CancelHandle cancel, const SweepPace& /*pace*/) {
    return std::make_unique<WindowsEchoSweep>(cancel);
}

}  // namespace qamo
