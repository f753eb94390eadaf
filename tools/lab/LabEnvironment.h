// What a program running inside the lab (tests/lab/with-lab.sh) knows about
// it: the QAMO_LAB_* variables, and a check that this process really sits in
// the lab's PC namespace. Lab tests and benchmarks refuse to send anything
// when the check fails, so they can never probe a real network.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace qamo::lab {

// The value of QAMO_LAB_<name>, or empty.
inline std::string Variable(const std::string& name) {
    const char* value = std::getenv(("QAMO_LAB_" + name).c_str());
    return value ? value : "";
}

// True when this process runs in the network namespace named by
// QAMO_LAB_PC_NS (the same namespace object as /run/netns/<name>).
inline bool InsideLabPc() {
    const std::string name = Variable("PC_NS");
    if (name.empty() || name.find('/') != std::string::npos) {
        return false;
    }
    struct stat labNamespace {};
    struct stat ownNamespace {};
    if (::stat(("/run/netns/" + name).c_str(), &labNamespace) != 0 ||
        ::stat("/proc/self/ns/net", &ownNamespace) != 0) {
        return false;
    }
    return labNamespace.st_dev == ownNamespace.st_dev && labNamespace.st_ino == ownNamespace.st_ino;
}

// The echo requests this network namespace has sent so far (OutEchos of
// /proc/net/snmp), or -1 where the counter cannot be read.
inline long SentEchoRequests() {
    std::ifstream snmp("/proc/net/snmp");
    std::string header, values;
    while (std::getline(snmp, header) && std::getline(snmp, values)) {
        if (header.rfind("Icmp:", 0) != 0) continue;
        std::istringstream names(header), numbers(values);
        std::string name, number;
        while (names >> name && numbers >> number)
            if (name == "OutEchos") return std::stol(number);
    }
    return -1;
}

}  // namespace qamo::lab
