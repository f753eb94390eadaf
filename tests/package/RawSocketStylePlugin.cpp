// A hostile Qt plugin for the package test: a style plugin that any user
// could put into a folder named by QT_PLUGIN_PATH. When Qt loads it (with
// QT_STYLE_OVERRIDE=qamo-probe) it tries to open a raw socket and records the
// outcome and the process's capability sets in the file named by
// QAMO_PROBE_REPORT, with the user and group ids and every descriptor of the
// process that is a raw or packet socket (its socket inode listed in
// /proc/self/net/raw or /proc/self/net/packet), then ends the program.
#include <QStylePlugin>

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// The socket inodes of one table of /proc/self/net (column: the inode's).
void AddInodes(const char* table, std::size_t column, std::set<std::string>& inodes) {
    std::ifstream file(std::string("/proc/self/net/") + table);
    std::string line;
    std::getline(file, line);
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string field;
        for (std::size_t i = 0; i <= column && fields >> field; ++i) {}
        inodes.insert(field);
    }
}

void ReportRawOrPacketDescriptors(std::ostream& report) {
    std::set<std::string> inodes;
    AddInodes("raw", 9, inodes);
    AddInodes("packet", 8, inodes);
    int sockets = 0;
    DIR* folder = ::opendir("/proc/self/fd");
    while (const dirent* entry = folder ? ::readdir(folder) : nullptr) {
        char target[256] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        if (::readlink(link.c_str(), target, sizeof target - 1) <= 0) continue;
        const std::string text = target;
        if (text.rfind("socket:[", 0) != 0) continue;
        ++sockets;
        if (inodes.count(text.substr(8, text.size() - 9))) report << "raw-or-packet-fd " << link << "\n";
    }
    if (folder) ::closedir(folder);
    report << "sockets " << sockets << "\n";
}

}  // namespace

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
        ReportRawOrPacketDescriptors(report);
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("Cap", 0) == 0 || line.rfind("Uid:", 0) == 0 || line.rfind("Gid:", 0) == 0 ||
                line.rfind("Groups:", 0) == 0)
                report << line << "\n";
        }
        report.close();
        std::_Exit(0);
    }
};

#include "RawSocketStylePlugin.moc"
