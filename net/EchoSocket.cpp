/*
 * Maps an echo socket mode to a string literal, which callers must not free.
 */
#include "net/EchoSocket.h"

namespace qamo {

const char* EchoSocketModeName(EchoSocketMode mode) {
    switch (mode) {
    case EchoSocketMode::Datagram:
        return "datagram";
    case EchoSocketMode::Raw:
        return "raw";
    case EchoSocketMode::IpHelper:
        return "iphelper";
    case EchoSocketMode::None:
        // Shares the final return with any value outside the enumerators.
        break;
    }
    return "none";
}

}  // namespace qamo
