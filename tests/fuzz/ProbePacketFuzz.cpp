// libFuzzer target for the packet readers the probe helper runs on what the
// network hands it: echo answers (ReadEchoAnswerFields, ClassifyEchoAnswer)
// and ARP replies (ReadArpReply). The first 8 bytes choose the reading (raw
// socket with IPv4 header or datagram socket) and the sender; the rest is the
// packet. The two echo readers must agree: a message the classifier takes as
// ours is one the field reader reads as the same kind, and one the field
// reader reads is classified as ours for exactly the request it names.
#include "net/ArpPacket.h"
#include "net/EchoPacket.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qamo;
    if (size < 8) return 0;
    const bool withIpHeader = (data[0] & 1U) != 0;
    std::uint32_t source = 0;
    std::memcpy(&source, data + 1, 4);
    EchoMatch guess;
    guess.withIpHeader = withIpHeader;
    guess.checkId = (data[0] & 2U) != 0;
    guess.target = source;
    guess.identity = {static_cast<std::uint16_t>(data[5] | (data[6] << 8)), data[7]};
    const unsigned char* packet = data + 8;
    const std::size_t length = size - 8;

    const std::optional<EchoAnswerFields> fields = ReadEchoAnswerFields(packet, length, source, withIpHeader);
    const EchoAnswer guessed = ClassifyEchoAnswer(packet, length, source, guess);
    if (guessed != EchoAnswer::NotOurs && (!fields || fields->kind != guessed)) std::abort();
    if (fields) {
        EchoMatch named;
        named.withIpHeader = withIpHeader;
        named.checkId = true;
        named.target = fields->target;
        named.identity = fields->identity;
        if (ClassifyEchoAnswer(packet, length, source, named) != fields->kind) std::abort();
    }

    if (const std::optional<ArpReplyFields> reply = ReadArpReply(packet, length)) {
        if (length < kArpPacketLength) std::abort();
    }
    return 0;
}
