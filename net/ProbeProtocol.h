// The messages between qamo-ip and its privileged probe helper
// (qamo-ip-probe), one message per SOCK_SEQPACKET record. Every message starts
// with the same 8-byte header (little endian):
//   u8 version, u8 type, u16 reserved (0), u32 request id
// followed by a body whose size the type fixes (a target list and an outcome
// list carry their count first, and the size must then match exactly).
// Addresses travel as their four bytes in the order written (network order),
// MACs as their six bytes; neither ever as text.
//
// The readers are strict: an unknown version or type, a reserved field that is
// not 0, a size that is not exactly the type's, a count out of bounds or a
// field value outside its set makes them return nothing. The helper ends the
// session on such a message. A record of no bytes cannot be told from the
// peer's close (recv returns 0 for both): it ends the session as a close. What a well-formed request asks is
// checked separately (RequestProblem): the helper refuses it with a Refused reply.
//
// One request at a time: any message the client sends while a request is
// under way (a Ping, an ArpLookup or a SweepRun that has not had its final
// reply yet) cancels that request, whatever the message is. The helper ends
// the request at once, sends its final reply (a cancelled Ping gets
// PingResult Failed, an ArpLookup MacResult not found, a sweep SweepDone with
// completed 0 after the outcomes it had), and then
// reads the message: a Cancel is used up by that, any other message is
// served as usual. A Cancel that arrives when nothing is under way needs no
// answer. SweepTargets belong to the sweep being prepared: any other message
// but its SweepRun (a Cancel too) drops them.
//
// Limits the helper keeps, whatever a client asks (probe/ProbeRateLimit.h),
// for the helper's whole life rather than per request:
// - single Ping requests leave at most every 2 ms (500 a second, ping's rate
//   for an unprivileged user); a sweep's echo requests follow the sweep
//   engine's own pace, which a client may only slow down (kMaxSweepGapMicros);
// - ARP requests for one address, by ArpLookup or a sweep, start no sooner
//   than 100 ms after the last one for it ended (a sweep's own retries come
//   slower); a sweep sends to each address once, however often it is named.
// A request over a limit is not refused: its reply comes later.
// These limits hold per helper; a client that starts more helpers does not
// get more than kHelperSlots (8) times them: at most that many helpers of one
// user (by the real user id it was started with; root for qamo-ip under
// sudo) run at once in a network namespace (probe/HelperSlot.h). One more
// ends before its Hello, with its reason on standard error (exit status 2).
// Each user has slots of its own: one user's helpers never count against
// another's, so nobody can keep another user's scans from starting by
// running helpers of its own.
// What the client keeps on its side: a helper that ends, stops (SIGSTOP) or
// has not answered a single request by its time-out plus 5 s is lost, and
// so is the command that used it (net/ProbeHelperLink.h).
//
// Extending: a new field means a new version; the reader accepts only the
// version it knows, so an old helper refuses a new client instead of guessing.
// SweepConflict and SweepLoss came later within version 1: they are sent only
// when there is something to say (a second MAC, lost answers), so a sweep
// without either exchanges exactly the bytes it did before.
#pragma once

#include "net/Ipv4Address.h"

#include <array>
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
// The most tries one step of a sweep gives an address, as SweepLoss may report.
inline constexpr std::uint32_t kMaxSweepTries = 64;
// A caller may ask for a wider gap between two echo requests of a sweep (a
// slower sweep), never a narrower one than the helper's own; at most 1 s.
inline constexpr std::uint32_t kMaxSweepGapMicros = 1000000;
// A caller may name an ARP rate; the helper holds it within its own bounds
// (net/SweepSchedule.h: 1..kMaxArpPerSecond), whatever was asked.

// How the helper sends echo requests (Hello).
enum class EchoMode : std::uint32_t {
    None = 0,      // neither socket: every echo request fails
    Datagram = 1,  // unprivileged ICMP datagram socket
    Raw = 2,       // the kept raw ICMP socket
};
inline constexpr EchoMode kLastEchoMode = EchoMode::Raw;

// What became of one echo request (PingResult, SweepOutcome); the same codes
// as the client's probes use.
enum class EchoCode : std::int8_t {
    NotSent = -2,  // could not be sent at all (no route, no socket)
    Failed = -1,   // any other outcome: an ICMP error, a cancelled wait
    NoAnswer = 0,  // no answer within the time-out
    Answered = 1,
};
inline constexpr EchoCode kLowestEchoCode = EchoCode::NotSent;
inline constexpr EchoCode kHighestEchoCode = EchoCode::Answered;

enum class RequestType : std::uint8_t {
    Ping = 1,          // one echo request: address, timeoutMs
    ArpLookup = 2,     // one ARP request from this PC's own address: address, waitMs
    SweepTargets = 3,  // appends targets to the sweep being prepared under this id
    SweepRun = 4,      // runs the prepared sweep: count, timeoutMs, gapMicros, arpPerSecond
    Cancel = 5,        // ends the request under way at once (no body; see above)
    Listen = 6,        // hears ARP and DHCP on an interface until cancelled: interfaceIndex
};

enum class ReplyType : std::uint8_t {
    Hello = 0x81,          // sent once when the helper is ready: flags, echoMode
    PingResult = 0x82,     // echo (EchoCode)
    MacResult = 0x83,      // found, mac
    SweepOutcomes = 0x84,  // a list of outcomes of the sweep under way
    SweepDone = 0x85,      // completed (0 when cancelled), outcome count
    Refused = 0x86,        // a well-formed request the helper will not carry out
    // Before the outcome of index: a second MAC answered ARP for it. Body:
    // index, mac, u16 reserved (0).
    SweepConflict = 0x87,
    // Before SweepDone, only when answers came only to later tries: answered,
    // answeredLate, maxTries (net/EchoSweep.h, SweepLoss).
    SweepLoss = 0x88,
    Heard = 0x89,  // one checked announcement a device made (net/AnnouncementFrame.h)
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
inline constexpr RefusalReason kFirstRefusalReason = RefusalReason::BadAddress;
inline constexpr RefusalReason kLastRefusalReason = RefusalReason::NotPossible;

using MacBytes = std::array<std::uint8_t, 6>;

struct Request {
    RequestType type = RequestType::Ping;
    std::uint32_t id = 0;
    Ipv4Address address;               // Ping, ArpLookup
    std::uint32_t timeoutMs = 0;       // Ping, ArpLookup (the wait), SweepRun
    std::uint32_t count = 0;           // SweepRun: all targets of the sweep
    std::uint32_t gapMicros = 0;       // SweepRun: 0 = the helper's own pace
    std::uint32_t arpPerSecond = 0;    // SweepRun: 0 = the helper's default
    std::vector<Ipv4Address> targets;  // SweepTargets
    std::uint32_t interfaceIndex = 0;  // Listen
};

struct SweepOutcome {
    std::uint32_t index = 0;
    EchoCode echo = EchoCode::NoAnswer;
    std::uint8_t flags = 0;
    MacBytes mac{};  // all 0 unless kOutcomeMacKnown
    // A second MAC that answered ARP for the address: not part of the row,
    // the helper sends it as SweepConflict ahead of the row.
    std::optional<MacBytes> conflictMac;
};

// The loss one sweep measured, as SweepLoss carries it (net/EchoSweep.h).
struct SweepLossCounts {
    std::uint32_t answered = 0;
    std::uint32_t answeredLate = 0;
    std::uint32_t maxTries = 1;
};

struct Reply {
    ReplyType type = ReplyType::Hello;
    std::uint32_t id = 0;
    std::uint32_t flags = 0;                           // Hello
    EchoMode echoMode = EchoMode::None;                // Hello
    EchoCode echo = EchoCode::NoAnswer;                // PingResult
    bool found = false;                                // MacResult
    MacBytes mac{};                                    // MacResult
    bool completed = false;                            // SweepDone
    std::uint32_t count = 0;                           // SweepDone: outcomes sent
    RefusalReason reason = RefusalReason::BadAddress;  // Refused
    std::vector<SweepOutcome> outcomes;                // SweepOutcomes
    std::uint32_t index = 0;                           // SweepConflict (mac: the second MAC)
    SweepLossCounts loss;                              // SweepLoss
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
bool IsEchoTarget(Ipv4Address address);
// True for an address an ARP request may ask for: an echo target outside
// loopback (127/8).
bool IsArpTarget(Ipv4Address address);

}  // namespace qamo::probe
