// The messages between qamo-ip and its privileged probe helper
// (qamo-ip-probe), one message per SOCK_SEQPACKET record. Every message starts
// with the same 8-byte header (little endian):
//   u8 version, u8 type, u16 reserved (0), u32 request id
// followed by a body whose size the type fixes (a target list and an outcome
// list carry their count first, and the size must then match exactly).
// Addresses travel as their four bytes in network order.
//
// The readers are strict: an unknown version or type, a reserved field that is
// not 0, a size that is not exactly the type's, a count out of bounds or a
// field value outside its set makes them return nothing. The helper ends the
// session on such a message. What a well-formed request asks is checked
// separately (RequestProblem): the helper refuses it with a Refused reply.
//
// Extending: a new field means a new version; the reader accepts only the
// version it knows, so an old helper refuses a new client instead of guessing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qamo::probe {

inline constexpr std::uint8_t kProtocolVersion = 1;
inline constexpr std::size_t kHeaderBytes = 8;
// No message is larger: the largest target list (8 + 4 + 8192 * 4) and the
// largest outcome list (8 + 4 + 4096 * 12) fit.
inline constexpr std::size_t kMaxMessageBytes = 65536;

// Bounds of what a request may ask.
inline constexpr std::uint32_t kMaxEchoTimeoutMs = 10000;
inline constexpr std::uint32_t kMaxArpWaitMs = 2000;
inline constexpr std::uint32_t kMaxTargetsPerMessage = 8192;
inline constexpr std::uint32_t kMaxSweepTargets = 65536;  // a /16
inline constexpr std::uint32_t kMaxOutcomesPerMessage = 4096;
// A caller may ask for a wider gap between two echo requests of a sweep (a
// slower sweep), never a narrower one than the helper's own; at most 1 s.
inline constexpr std::uint32_t kMaxSweepGapMicros = 1000000;
// A caller may name an ARP rate; the helper holds it within its own bounds
// (net/SweepSchedule.h: 1..kMaxArpPerSecond), whatever was asked.

enum class RequestType : std::uint8_t {
    Ping = 1,          // one echo request: address, timeoutMs
    ArpLookup = 2,     // one ARP request from this PC's own address: address, waitMs
    SweepTargets = 3,  // appends targets to the sweep being prepared under this id
    SweepRun = 4,      // runs the prepared sweep: count, timeoutMs, gapMicros, arpPerSecond
    Cancel = 5,        // ends the request with this id at once (no body)
    Listen = 6,        // hears ARP and DHCP on an interface until cancelled: interfaceIndex
};

enum class ReplyType : std::uint8_t {
    Hello = 0x81,          // sent once when the helper is ready: flags, echoMode
    PingResult = 0x82,     // echo: 1 answered, 0 no answer, -1 any other outcome
    MacResult = 0x83,      // found, mac
    SweepOutcomes = 0x84,  // a list of outcomes of the sweep under way
    SweepDone = 0x85,      // completed (0 when cancelled), outcome count
    Refused = 0x86,        // a well-formed request the helper will not carry out
    Heard = 0x87,          // one checked announcement a device made (net/AnnouncementFrame.h)
};

// A heard host name or vendor class is at most this long: the helper's
// escaped form (printable ASCII, \xNN for the rest) of at most 64 bytes.
inline constexpr std::size_t kMaxHeardTextBytes = 256;
// Heard kinds are 1..kLastHeardKind (the values of AnnouncementKind).
inline constexpr std::uint8_t kLastHeardKind = 5;

// Hello flags: what the helper could keep before it gave up its privilege.
inline constexpr std::uint32_t kHelloRawIcmp = 1U << 0;
inline constexpr std::uint32_t kHelloArpSocket = 1U << 1;
inline constexpr std::uint32_t kHelloEchoAllowed = 1U << 2;
inline constexpr std::uint32_t kHelloKnownFlags = kHelloRawIcmp | kHelloArpSocket | kHelloEchoAllowed;

// Outcome flags of one swept address (the sweep engine may fill them).
inline constexpr std::uint8_t kOutcomeMacKnown = 1U << 0;        // mac holds the address's MAC
inline constexpr std::uint8_t kOutcomeArpAnswered = 1U << 1;     // the address answered ARP
inline constexpr std::uint8_t kOutcomeNotSent = 1U << 2;         // the kernel kept refusing our request
inline constexpr std::uint8_t kOutcomeNeighbourTable = 1U << 3;  // no room in the neighbour table for it
inline constexpr std::uint8_t kOutcomeKnownFlags =
    kOutcomeMacKnown | kOutcomeArpAnswered | kOutcomeNotSent | kOutcomeNeighbourTable;

enum class RefusalReason : std::uint32_t {
    BadAddress = 1,   // broadcast, multicast, "this network", reserved; loopback for ARP
    BadTimeout = 2,   // 0 or above the bound
    BadSweep = 3,     // targets and run do not match, or too many targets
    NotPossible = 4,  // no socket for it, or no interface of this PC holds the address
};

struct Request {
    RequestType type = RequestType::Ping;
    std::uint32_t id = 0;
    std::uint32_t address = 0;           // Ping, ArpLookup (network order)
    std::uint32_t timeoutMs = 0;         // Ping, ArpLookup (the wait), SweepRun
    std::uint32_t count = 0;             // SweepRun: all targets of the sweep
    std::uint32_t gapMicros = 0;         // SweepRun: 0 = the helper's own pace
    std::uint32_t arpPerSecond = 0;      // SweepRun: 0 = the helper's default
    std::vector<std::uint32_t> targets;  // SweepTargets (network order)
    std::uint32_t interfaceIndex = 0;    // Listen
};

struct SweepOutcome {
    std::uint32_t index = 0;
    std::int8_t echo = 0;  // 1, 0, -1 as Probes::Ping
    std::uint8_t flags = 0;
    unsigned char mac[6] = {};  // all 0 unless kOutcomeMacKnown
};

struct Reply {
    ReplyType type = ReplyType::Hello;
    std::uint32_t id = 0;
    std::uint32_t flags = 0;                           // Hello
    std::uint32_t echoMode = 0;                        // Hello: 0 none, 1 datagram, 2 raw
    std::int32_t echo = 0;                             // PingResult
    bool found = false;                                // MacResult
    unsigned char mac[6] = {};                         // MacResult
    bool completed = false;                            // SweepDone
    std::uint32_t count = 0;                           // SweepDone: outcomes sent
    RefusalReason reason = RefusalReason::BadAddress;  // Refused
    std::vector<SweepOutcome> outcomes;                // SweepOutcomes
    // Heard: the kind (AnnouncementKind's value), the sender's MAC in mac,
    // the address it uses and the one it asks for (network order, 0: none),
    // and its DHCP host name and vendor class (printable ASCII only).
    std::uint8_t heardKind = 0;
    std::uint32_t heardAddress = 0;
    std::uint32_t heardRequested = 0;
    std::string hostName;
    std::string vendorClass;
};

using Message = std::vector<unsigned char>;

Message WriteRequest(const Request& request);
Message WriteReply(const Reply& reply);

// nullopt for anything malformed (see above).
std::optional<Request> ReadRequest(const unsigned char* data, std::size_t size);
std::optional<Reply> ReadReply(const unsigned char* data, std::size_t size);

// Why the helper must not carry out a well-formed request; nullopt when it may.
std::optional<RefusalReason> RequestProblem(const Request& request);

// True for an address an echo request may go to: not 0.0.0.0/8, not
// multicast (224/4), not reserved (240/4) or 255.255.255.255. Loopback is
// allowed: echo to this PC itself is harmless.
bool IsEchoTarget(std::uint32_t address);
// True for an address an ARP request may ask for: an echo target outside
// loopback (127/8).
bool IsArpTarget(std::uint32_t address);

}  // namespace qamo::probe
