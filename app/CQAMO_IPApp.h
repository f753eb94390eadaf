// The application object: prepares the platform, runs the main window as a
// modal dialog and ends the program when it closes. Linux needs none of the
// Windows start-up steps (socket library, OLE), but they stay as hooks with
// their failure messages so that a backend that has such a step can fail it.
#pragma once

#include "net/Probes.h"
#include "present/WatchSupport.h"

#include <functional>
#include <memory>

class CQAMO_IPApp {
public:
    struct StartupSteps {
        std::function<bool()> startSocketLibrary = [] { return true; };
        std::function<bool()> startComponentLibraries = [] { return true; };
    };
    using ProbesFactory = std::function<std::unique_ptr<qamo::Probes>()>;

    // watch: how the window's "Beobachten" hears devices on this platform.
    CQAMO_IPApp(StartupSteps steps, ProbesFactory makeProbes, qamo::WatchSupport watch = {});

    // Runs the start-up and the main window. Returns false as the Windows
    // original does: no further message loop follows.
    bool InitInstance();

private:
    void ShowStartupFailure(const char* message);

    StartupSteps m_steps;
    ProbesFactory m_makeProbes;
    qamo::WatchSupport m_watch;
};
