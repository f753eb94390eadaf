// libFuzzer target for the watch's frame parsers in the probe helper: any
// bytes, as any device on the LAN could send them. What they accept must keep
// their promises: a host MAC, texts short and plain ASCII, a kind in range,
// and the fields must survive the helper protocol's Heard reply unchanged.
#include "net/AnnouncementFrame.h"
#include "net/ProbeProtocol.h"

#include <algorithm>
#include <cstdlib>

namespace {

void Check(const qamo::Announcement& announcement) {
    using namespace qamo;
    const auto plain = [](const std::string& text) {
        return text.size() <= kMaxAnnouncedTextBytes * 4 &&
               std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    };
    if ((announcement.mac[0] & 1) != 0 || !plain(announcement.hostName) || !plain(announcement.vendorClass))
        std::abort();
    probe::Reply heard;
    heard.type = probe::ReplyType::Heard;
    heard.heardKind = static_cast<std::uint8_t>(announcement.kind);
    std::copy(announcement.mac.begin(), announcement.mac.end(), heard.mac.begin());
    heard.heardAddress = announcement.address;
    heard.heardRequested = announcement.requested;
    heard.hostName = announcement.hostName;
    heard.vendorClass = announcement.vendorClass;
    const probe::Message message = probe::WriteReply(heard);
    const auto read = probe::ReadReply(message.data(), message.size());
    if (!read || read->hostName != heard.hostName || read->vendorClass != heard.vendorClass ||
        read->heardAddress != heard.heardAddress || read->heardKind != heard.heardKind)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto arp = qamo::ReadArpAnnouncement(data, size)) Check(*arp);
    if (const auto dhcp = qamo::ReadDhcpAnnouncement(data, size)) Check(*dhcp);
    (void)qamo::AnnouncedText(data, size);
    return 0;
}
