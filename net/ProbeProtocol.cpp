/*
 * Turns requests and replies into byte messages and back, and judges whether a decoded request may
 * be carried out. A write function starts a Writer, whose constructor puts down the header, and
 * then appends the body its switch picks for the type. The matching read function checks the
 * header, compares the bytes left with the size the type needs, and only then takes the fields, in
 * the order they were written. A change to a body therefore has to be made on both sides.
 * RequestProblem is a separate step after reading: the readers judge form, it judges what is
 * asked.
 */
#include "net/ProbeProtocol.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace qamo::probe {
namespace {

// Little-endian fields, written and read one byte at a time so that the
// layout never depends on the machine.
class Writer {
public:
    // Writes 1 + 1 + 2 + 4 bytes, which is kHeaderBytes; ReadHeader takes them in the same order.
    Writer(std::uint8_t type, std::uint32_t id) {
        U8(kProtocolVersion);
        U8(type);
        U16(0);
        U32(id);
    }
    void U8(std::uint8_t value) { m_bytes.push_back(value); }
    // Low byte first: 0x1234 goes out as 34 12. U32 sends its low half first through here, so
    // 0x01020304 becomes 04 03 02 01.
    void U16(std::uint16_t value) {
        U8(static_cast<std::uint8_t>(value));
        U8(static_cast<std::uint8_t>(value >> 8));
    }
    void U32(std::uint32_t value) {
        U16(static_cast<std::uint16_t>(value));
        U16(static_cast<std::uint16_t>(value >> 16));
    }
    // What ToBytes returns lives until the end of this full expression, so the pointer stays valid
    // while Bytes copies from it.
    void Address(Ipv4Address address) { Bytes(address.ToBytes().data(), 4); }
    void Bytes(const unsigned char* data, std::size_t size) {
        m_bytes.insert(m_bytes.end(), data, data + size);
    }
    // Moves the buffer out, so a Writer serves one message and is done after this call.
    Message Take() { return std::move(m_bytes); }

private:
    Message m_bytes;
};

// Walks over bytes it does not own; the caller's buffer must outlive it. The read methods check no
// bounds: at the end, U8 would wrap m_left round to a huge value and read past the data. Each
// caller has to compare Left() with what it is about to take first.
class Reader {
public:
    Reader(const unsigned char* data, std::size_t size) : m_data(data), m_left(size) {}
    std::size_t Left() const { return m_left; }
    std::uint8_t U8() {
        --m_left;
        return *m_data++;
    }
    std::uint16_t U16() {
        // Read in a statement of its own because the operands of | have no fixed order of
        // evaluation; in a single expression the two bytes could be swapped. U32 does the same
        // with its halves.
        const std::uint8_t low = U8();
        return static_cast<std::uint16_t>(low | (U8() << 8));
    }
    std::uint32_t U32() {
        const std::uint32_t low = U16();
        // Widened before the shift: a uint16_t promotes to a signed int, where a high half of
        // 0x8000 or more would not fit after shifting by 16.
        return low | (static_cast<std::uint32_t>(U16()) << 16);
    }
    Ipv4Address Address() {
        Ipv4Address::Bytes bytes{};
        Bytes(bytes.data(), bytes.size());
        return Ipv4Address(bytes);
    }
    void Bytes(unsigned char* out, std::size_t size) {
        std::memcpy(out, m_data, size);
        m_data += size;
        m_left -= size;
    }

private:
    const unsigned char* m_data;
    std::size_t m_left;
};

// The type stays a plain number because it may match no enumerator; the readers' switches decide
// that.
struct Header {
    std::uint8_t type = 0;
    std::uint32_t id = 0;
};

// The header, when the message is within the size bounds and carries this
// version and a reserved field of 0.
std::optional<Header> ReadHeader(Reader& reader) {
    // Comes before any read, since the Reader itself does not check. After success the reader
    // stands at the body, so Left() is then the body's size.
    if (reader.Left() < kHeaderBytes || reader.Left() > kMaxMessageBytes) return std::nullopt;
    if (reader.U8() != kProtocolVersion) return std::nullopt;
    Header header;
    header.type = reader.U8();
    if (reader.U16() != 0) return std::nullopt;
    header.id = reader.U32();
    return header;
}

// One row: index 4, echo 1, flags 1, MAC 6. A message with two rows has 8 + 4 + 24 = 36 bytes.
constexpr std::size_t kOutcomeBytes = 12;

// Takes the wide signed value so that a code can be tested as it arrived, whether it came in four
// bytes or in one.
bool IsEchoCode(std::int32_t code) {
    return code >= static_cast<std::int32_t>(kLowestEchoCode) &&
           code <= static_cast<std::int32_t>(kHighestEchoCode);
}

}  // namespace

// Checks nothing. ReadRequest rejects a target list that is empty or longer than
// kMaxTargetsPerMessage, so the caller has to split longer ones: 65536 targets take eight
// messages.
Message WriteRequest(const Request& request) {
    Writer writer(static_cast<std::uint8_t>(request.type), request.id);
    switch (request.type) {
    case RequestType::Ping:
    case RequestType::ArpLookup:
        writer.Address(request.address);
        writer.U32(request.timeoutMs);
        break;
    case RequestType::SweepTargets:
        writer.U32(static_cast<std::uint32_t>(request.targets.size()));
        for (const Ipv4Address target : request.targets) writer.Address(target);
        break;
    case RequestType::SweepRun:
        writer.U32(request.count);
        writer.U32(request.timeoutMs);
        writer.U32(request.gapMicros);
        writer.U32(request.arpPerSecond);
        break;
    case RequestType::Cancel:
        break;
    }
    return writer.Take();
}

Message WriteReply(const Reply& reply) {
    Writer writer(static_cast<std::uint8_t>(reply.type), reply.id);
    switch (reply.type) {
    case ReplyType::Hello:
        writer.U32(reply.flags);
        writer.U32(static_cast<std::uint32_t>(reply.echoMode));
        break;
    case ReplyType::PingResult:
        // Going through int32_t extends the sign: Failed (-1) is sent as FF FF FF FF, which
        // ReadReply casts back to -1.
        writer.U32(static_cast<std::uint32_t>(static_cast<std::int32_t>(reply.echo)));
        break;
    case ReplyType::MacResult:
        writer.U8(reply.found ? 1 : 0);
        writer.Bytes(reply.mac.data(), reply.mac.size());
        // Pads the body to 8 bytes; ReadReply insists that this byte is 0.
        writer.U8(0);
        break;
    case ReplyType::SweepOutcomes:
        writer.U32(static_cast<std::uint32_t>(reply.outcomes.size()));
        for (const SweepOutcome& outcome : reply.outcomes) {
            writer.U32(outcome.index);
            writer.U8(static_cast<std::uint8_t>(outcome.echo));
            writer.U8(outcome.flags);
            writer.Bytes(outcome.mac.data(), outcome.mac.size());
        }
        break;
    case ReplyType::SweepDone:
        writer.U32(reply.completed ? 1 : 0);
        writer.U32(reply.count);
        break;
    case ReplyType::Refused:
        writer.U32(static_cast<std::uint32_t>(reply.reason));
        break;
    }
    return writer.Take();
}

// A returned request is only well formed; its address, time-out and sweep values still have to
// pass RequestProblem.
std::optional<Request> ReadRequest(const unsigned char* data, std::size_t size) {
    if (!data) return std::nullopt;
    Reader reader(data, size);
    const std::optional<Header> header = ReadHeader(reader);
    if (!header) return std::nullopt;
    Request request;
    request.id = header->id;
    switch (header->type) {
    case static_cast<std::uint8_t>(RequestType::Ping):
    case static_cast<std::uint8_t>(RequestType::ArpLookup):
        // An exact match, so trailing bytes are rejected as well as a short body.
        if (reader.Left() != 8) return std::nullopt;
        request.type = static_cast<RequestType>(header->type);
        request.address = reader.Address();
        request.timeoutMs = reader.U32();
        return request;
    case static_cast<std::uint8_t>(RequestType::SweepTargets): {
        if (reader.Left() < 4) return std::nullopt;
        const std::uint32_t count = reader.U32();
        // The bound on count is tested before the multiplication and before reserve, so a false
        // count can neither overflow the size nor cause a large allocation. A count of 3 needs
        // exactly 12 bytes left.
        if (count == 0 || count > kMaxTargetsPerMessage || reader.Left() != std::size_t{count} * 4)
            return std::nullopt;
        request.type = RequestType::SweepTargets;
        request.targets.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) request.targets.push_back(reader.Address());
        return request;
    }
    case static_cast<std::uint8_t>(RequestType::SweepRun):
        if (reader.Left() != 16) return std::nullopt;
        request.type = RequestType::SweepRun;
        request.count = reader.U32();
        request.timeoutMs = reader.U32();
        request.gapMicros = reader.U32();
        request.arpPerSecond = reader.U32();
        return request;
    case static_cast<std::uint8_t>(RequestType::Cancel):
        if (reader.Left() != 0) return std::nullopt;
        request.type = RequestType::Cancel;
        return request;
    default:
        return std::nullopt;
    }
}

std::optional<Reply> ReadReply(const unsigned char* data, std::size_t size) {
    if (!data) return std::nullopt;
    Reader reader(data, size);
    const std::optional<Header> header = ReadHeader(reader);
    if (!header) return std::nullopt;
    Reply reply;
    reply.id = header->id;
    switch (header->type) {
    case static_cast<std::uint8_t>(ReplyType::Hello): {
        if (reader.Left() != 8) return std::nullopt;
        reply.type = ReplyType::Hello;
        reply.flags = reader.U32();
        const std::uint32_t echoMode = reader.U32();
        // Tested while still plain numbers. The known flags make up 7, so a flags value of 8 is
        // rejected; the mode needs no lower test because it is unsigned and None is 0.
        if ((reply.flags & ~kHelloKnownFlags) != 0 || echoMode > static_cast<std::uint32_t>(kLastEchoMode))
            return std::nullopt;
        reply.echoMode = static_cast<EchoMode>(echoMode);
        return reply;
    }
    case static_cast<std::uint8_t>(ReplyType::PingResult): {
        if (reader.Left() != 4) return std::nullopt;
        reply.type = ReplyType::PingResult;
        const auto echo = static_cast<std::int32_t>(reader.U32());
        if (!IsEchoCode(echo)) return std::nullopt;
        reply.echo = static_cast<EchoCode>(echo);
        return reply;
    }
    case static_cast<std::uint8_t>(ReplyType::MacResult): {
        if (reader.Left() != 8) return std::nullopt;
        reply.type = ReplyType::MacResult;
        const std::uint8_t found = reader.U8();
        reader.Bytes(reply.mac.data(), reply.mac.size());
        // The second test also consumes the padding byte, so it has to stay after the MAC has been
        // read.
        if (found > 1 || reader.U8() != 0) return std::nullopt;
        reply.found = found == 1;
        return reply;
    }
    case static_cast<std::uint8_t>(ReplyType::SweepOutcomes): {
        if (reader.Left() < 4) return std::nullopt;
        const std::uint32_t count = reader.U32();
        if (count == 0 || count > kMaxOutcomesPerMessage ||
            reader.Left() != std::size_t{count} * kOutcomeBytes)
            return std::nullopt;
        reply.type = ReplyType::SweepOutcomes;
        reply.outcomes.resize(count);
        for (SweepOutcome& outcome : reply.outcomes) {
            outcome.index = reader.U32();
            // The signed type restores negative codes: byte 0xFE becomes -2 (NotSent). Kept as 254
            // it would fail IsEchoCode.
            const auto echo = static_cast<std::int8_t>(reader.U8());
            outcome.echo = static_cast<EchoCode>(echo);
            outcome.flags = reader.U8();
            reader.Bytes(outcome.mac.data(), outcome.mac.size());
            const bool bothUnsent =
                (outcome.flags & kOutcomeNotSent) != 0 && (outcome.flags & kOutcomeNeighbourTable) != 0;
            // The test works one way only: a MAC without its flag is rejected, while the flag with
            // an all-zero MAC passes.
            const bool macWithoutFlag =
                (outcome.flags & kOutcomeMacKnown) == 0 &&
                std::any_of(outcome.mac.begin(), outcome.mac.end(), [](std::uint8_t b) { return b != 0; });
            // One bad row rejects the whole message, so a caller never gets a partial list.
            // Repeated or unordered indexes are not looked for here.
            if (outcome.index >= kMaxSweepTargets || !IsEchoCode(echo) ||
                (outcome.flags & ~kOutcomeKnownFlags) != 0 || bothUnsent || macWithoutFlag)
                return std::nullopt;
        }
        return reply;
    }
    case static_cast<std::uint8_t>(ReplyType::SweepDone): {
        if (reader.Left() != 8) return std::nullopt;
        reply.type = ReplyType::SweepDone;
        const std::uint32_t completed = reader.U32();
        reply.count = reader.U32();
        // The count may equal kMaxSweepTargets, whereas an outcome's index must stay below it.
        if (completed > 1 || reply.count > kMaxSweepTargets) return std::nullopt;
        reply.completed = completed == 1;
        return reply;
    }
    case static_cast<std::uint8_t>(ReplyType::Refused): {
        if (reader.Left() != 4) return std::nullopt;
        reply.type = ReplyType::Refused;
        const std::uint32_t reason = reader.U32();
        // Reasons start at 1, so 0 has to be rejected too.
        if (reason < static_cast<std::uint32_t>(kFirstRefusalReason) ||
            reason > static_cast<std::uint32_t>(kLastRefusalReason))
            return std::nullopt;
        reply.reason = static_cast<RefusalReason>(reason);
        return reply;
    }
    default:
        return std::nullopt;
    }
}

bool IsEchoTarget(Ipv4Address address) {
    const std::uint8_t first = address.ToBytes()[0];
    return first != 0 && first < 224;
}

bool IsArpTarget(Ipv4Address address) { return IsEchoTarget(address) && address.ToBytes()[0] != 127; }

// Returns the first problem found, so a Ping with both a bad address and a bad time-out reports
// BadAddress. The upper bounds are inclusive: a time-out of exactly kMaxEchoTimeoutMs is accepted.
std::optional<RefusalReason> RequestProblem(const Request& request) {
    switch (request.type) {
    case RequestType::Ping:
        if (!IsEchoTarget(request.address)) return RefusalReason::BadAddress;
        if (request.timeoutMs == 0 || request.timeoutMs > kMaxEchoTimeoutMs) return RefusalReason::BadTimeout;
        return std::nullopt;
    case RequestType::ArpLookup:
        if (!IsArpTarget(request.address)) return RefusalReason::BadAddress;
        if (request.timeoutMs == 0 || request.timeoutMs > kMaxArpWaitMs) return RefusalReason::BadTimeout;
        return std::nullopt;
    case RequestType::SweepTargets:
        // A single unfit target refuses the whole message.
        for (const Ipv4Address target : request.targets)
            if (!IsEchoTarget(target)) return RefusalReason::BadAddress;
        return std::nullopt;
    case RequestType::SweepRun:
        // A gap of 0 is valid and means the helper's own pace. The ARP rate is not judged here,
        // because the helper holds it within its bounds instead of refusing it.
        if (request.count == 0 || request.count > kMaxSweepTargets || request.gapMicros > kMaxSweepGapMicros)
            return RefusalReason::BadSweep;
        if (request.timeoutMs == 0 || request.timeoutMs > kMaxEchoTimeoutMs) return RefusalReason::BadTimeout;
        return std::nullopt;
    case RequestType::Cancel:
        return std::nullopt;
    }
    return RefusalReason::BadSweep;
}

}  // namespace qamo::probe
