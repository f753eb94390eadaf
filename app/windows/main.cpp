// qamo-ip.exe: without arguments the window, with a command the command line
// (addresses, servers, scan, free, --help, --version). The arguments are
// taken as UTF-16 from Windows and passed on as UTF-8, the texts of the whole
// core.
#include "app/windows/CQAMO_IPApp.h"
#include "app/windows/Utf8Console.h"
#include "cli/NeighbourWatch_windows.h"
#include "cli/RunCli.h"
#include "net/SystemProbes.h"
#include "net/WideText.h"
#include "net/WinsockSession.h"

#include <windows.h>
#include <shellapi.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

// The program name and the arguments, as Windows split the command line.
std::vector<std::string> Utf8Arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) return {"qamo-ip"};
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) arguments.push_back(qamo::Utf8FromWide(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

}  // namespace

int main() {
    // The socket library is started once for the whole process, before any
    // probe exists.
    const qamo::WinsockSession winsock;

    std::vector<std::string> arguments = Utf8Arguments();
    if (arguments.size() <= 1) {
        // Started from the Explorer, the console window was made for this
        // process alone: let it go, the window is all the user needs.
        DWORD processes[2];
        if (::GetConsoleProcessList(processes, 2) == 1) ::FreeConsole();
        // "Beobachten" reads the neighbour table between its sweeps, as
        // `qamo-ip watch` does here.
        qamo::WatchSupport watch;
        watch.makeListener = [](qamo::Probes& probes,
                                const std::string&) -> std::unique_ptr<qamo::WatchListener> {
            auto* system = dynamic_cast<qamo::SystemProbes*>(&probes);
            if (!system) return nullptr;
            return qamo::MakeNeighbourWatchListener(system->Sweeps());
        };
        return CQAMO_IPApp(watch).Run();
    }
    const qamo::Utf8Console console;
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Lets no exception out.
    return qamo::RunCommandLine(static_cast<int>(arguments.size()), argv.data(), std::cout, std::cerr);
}
