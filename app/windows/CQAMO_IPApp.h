// The Windows application: starts the common controls, opens the main window
// over the real probes and serves its messages until it is closed.
#pragma once

#include "present/WatchSupport.h"

class CQAMO_IPApp {
public:
    // watch: how the window's "Beobachten" hears devices here.
    explicit CQAMO_IPApp(qamo::WatchSupport watch = {}) : m_watch(std::move(watch)) {}

    // Returns the exit status of the program.
    int Run();

private:
    // The two start-up failures the user is told about.
    static bool InitCommonControls();

    qamo::WatchSupport m_watch;
};
