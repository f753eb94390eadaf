// A hostile Qt plugin for the package test: a style plugin that any user
// could put into a folder named by QT_PLUGIN_PATH. When Qt loads it (with
// QT_STYLE_OVERRIDE=qamo-probe) it tries to open a raw socket and records the
// outcome and the process's capability sets in the file named by
// QAMO_PROBE_REPORT, then ends the program.
#include <QStylePlugin>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

class RawSocketStylePlugin : public QStylePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QStyleFactoryInterface_iid FILE "RawSocketStylePlugin.json")
public:
    QStyle* create(const QString&) override {
        const char* reportPath = std::getenv("QAMO_PROBE_REPORT");
        if (!reportPath) return nullptr;
        std::ofstream report(reportPath);
        const int fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
        report << "raw-socket " << (fd >= 0 ? "opened" : std::strerror(errno)) << "\n";
        if (fd >= 0) ::close(fd);
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("Cap", 0) == 0) report << line << "\n";
        report.close();
        std::_Exit(0);
    }
};

#include "RawSocketStylePlugin.moc"
