#include "net/EchoSocket.h"

namespace qamo {

// IcmpSendEcho asks for no privilege; whether a handle opens is found out
// per request (Ping answers -1 when it does not).
EchoSocketMode ProbeEchoSocketMode() { return EchoSocketMode::IpHelper; }

}  // namespace qamo
