// Progress of a command-line run on standard error: the searches' status
// texts with done/total ("Teste IP: 192.168.1.5 (5/254)") and the server
// test's field texts, each overwriting the last on one terminal line. The
// command line creates them enabled only when standard error is a terminal,
// so pipes and log files never see progress.
#pragma once

#include "scan/ScanObserver.h"
#include "scan/ServerReachability.h"

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

namespace qamo {

// One overwritable line on a terminal; Finish() clears it, Keep() ends it
// with a line feed so that it stays.
class ProgressLine {
public:
    ProgressLine(std::ostream& stream, bool enabled) : m_stream(stream), m_enabled(enabled) {}
    ~ProgressLine() { Finish(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Show(const std::string& text);
    void Finish();
    void Keep();

private:
    std::ostream& m_stream;
    bool m_enabled;
    bool m_shown = false;
};

// The number of an address in a search's order (1 for the first), 0 when
// it is not one of the search's addresses.
using AddressNumber = std::function<std::size_t(const std::string& address)>;

class ConsoleScanObserver final : public ScanObserver {
public:
    // total: how many addresses the run may probe at most (the range scan
    // confirms it through SetProgress, which the parallel searches also use
    // to say how many addresses are finished). number: where an address
    // stands in the search; an error text then carries its address's own
    // number in both modes, where the parallel searches' threads would
    // otherwise leave it to chance how many others were finished by then.
    ConsoleScanObserver(std::ostream& stream, bool enabled, std::size_t total, AddressNumber number = {})
        : m_line(stream, enabled), m_total(total), m_addressNumber(std::move(number)) {}

    void SetStatusText(const std::string& text) override;
    void SetProgress(std::size_t done, std::size_t total) override;
    // Clears the progress; a summary the search gave last (the parallel
    // searches' "254 Adressen in 0,6 s: 29 erreichbar") stays on its line.
    void Finish();

private:
    ProgressLine m_line;
    std::size_t m_number = 0;  // addresses begun: one "Teste IP: " text each
    std::size_t m_total;
    AddressNumber m_addressNumber;
    bool m_summaryShown = false;  // the last text shown is a summary
};

// Shows the field texts while the server test runs; colours and repaints are
// of no use on a console.
class ConsoleServerTestObserver final : public ServerTestObserver {
public:
    ConsoleServerTestObserver(std::ostream& stream, bool enabled) : m_line(stream, enabled) {}

    void SetFieldColour(ServerField, FieldColour) override {}
    void SetFieldText(ServerField field, const std::string& text) override;
    void RepaintField(ServerField) override {}
    void RepaintWindow() override {}
    void Finish() { m_line.Finish(); }

private:
    ProgressLine m_line;
};

}  // namespace qamo
