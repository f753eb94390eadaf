// The server reachability test behind button 1007 "Test Varno / Ostrum ":
// for the chosen profile it tests the Varno, Ostrum and Download services,
// each with one echo request (1000 ms) and, when answered, a TCP connection to
// the service port. It drives the three result fields through
// ServerTestObserver and keeps the Varno and Ostrum outcome in m_serverTest.
//
// Who does what:
//   the window (UI thread)  shows the wait cursor, disables 1007, reads the
//                           selection of 1031, starts RunServerTest on its
//                           worker and waits; afterwards it enables 1007.
//   RunServerTest (worker)  everything else, in order: clears m_serverTest,
//                           neutral colours and "Test ... offen" texts, the
//                           three service steps with their intermediate
//                           displays, repaints and pauses.
#pragma once

#include "net/Probes.h"
#include "scan/Palette.h"
#include "scan/ServerSettings.h"

#include <array>
#include <chrono>
#include <functional>
#include <string>

namespace qamo {

// The result fields 1008, 1009 and 1010.
enum class ServerField { Varno, Ostrum, Download };

// The palette colours a result field can get.
enum class FieldColour { Neutral, Free, Occupied, Device };

Colorref ColourFor(FieldColour colour, const Palette& palette);

// Implemented by the window and called from the worker thread. The test then
// blocks in a probe, so a repaint call should return only once the window has
// shown the change; that is what makes the intermediate states visible.
class ServerTestObserver {
public:
    virtual ~ServerTestObserver() = default;
    virtual void SetFieldColour(ServerField field, FieldColour colour) = 0;
    virtual void SetFieldText(ServerField field, const std::string& text) = 0;
    virtual void RepaintField(ServerField field) = 0;
    virtual void RepaintWindow() = 0;
};

// The pause between services; tests pass a recorder. Empty: a real sleep.
using SleepFunction = std::function<void(std::chrono::milliseconds)>;

// Outcome of one service step.
struct ServiceTestOutcome {
    std::string label;  // "Varno", "Ostrum", "Download"
    bool reachable = false;
    bool portOpen = false;
    std::string text;  // "Varno ERROR", "Varno Port 9553 ERROR", "Varno Port 9553 IO"
    FieldColour colour = FieldColour::Neutral;
};

struct ServerTestOutcome {
    std::array<ServiceTestOutcome, 3> services;  // Varno, Ostrum, Download

    // True when every service answered and accepted its port.
    bool AllIo() const;
    // The three final texts, one per line, for the command line.
    std::string Summary() const;
};

// "Varno ERROR" / "Varno Port 9553 IO" / "Varno Port 9553 ERROR"
std::string ServerFieldText(const std::string& label, bool reachable, bool portOpen, const std::string& port);

// Runs the whole test for the profile of combo box selection
// profileSelection (-1 for none) and writes settings.m_serverTest.
ServerTestOutcome RunServerTest(ServerSettings& settings, Probes& probes, int profileSelection,
                                ServerTestObserver& observer, const SleepFunction& sleep);

}  // namespace qamo
