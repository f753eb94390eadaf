// The Windows application: starts the common controls, opens the main window
// over the real probes and serves its messages until it is closed.
#pragma once

class CQAMO_IPApp {
public:
    // Returns the exit status of the program.
    int Run();

private:
    // The two start-up failures the user is told about.
    static bool InitCommonControls();
};
