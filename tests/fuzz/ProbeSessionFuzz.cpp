// libFuzzer target for the probe helper's session: any sequence of messages
// a client could send, served by ProbeServer over a scripted engine (no
// network). The input is cut into records, each a 2-byte length (little
// endian) and that many bytes. Whatever comes, the session ends with status
// 0 or 2, and every reply is one the client's strict reader accepts: a Hello
// first, then only answers under an id the client used, and a sweep's count
// equal to the outcomes sent for it.
#include "net/ProbeProtocol.h"
#include "probe_support/SessionHarness.h"

#include <cstdlib>
#include <map>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qamo::probe;
    std::vector<Message> messages;
    std::set<std::uint32_t> ids;
    std::size_t at = 0;
    while (at + 2 <= size && messages.size() < 64) {
        const std::size_t length = data[at] | (static_cast<std::size_t>(data[at + 1]) << 8);
        at += 2;
        const std::size_t taken = std::min(length, size - at);
        messages.emplace_back(data + at, data + at + taken);
        at += taken;
        if (const std::optional<Request> request =
                ReadRequest(messages.back().data(), messages.back().size()))
            ids.insert(request->id);
    }
    // The engine's script comes from the first byte too: which calls wait
    // for a cancel, and whether a sweep fails.
    const std::uint8_t script = size > 0 ? data[0] : 0;
    const auto result = testing::RunSession(messages, [script](testing::ScriptedEngine& engine) {
        for (std::size_t call = 0; call < 8; ++call)
            if ((script >> call) & 1U) engine.waitForCancel.insert(call);
        engine.sweepThrows = (script & 0x81U) == 0x81U;
    });
    if (result.status != 0 && result.status != 2) std::abort();
    std::map<std::uint32_t, std::uint32_t> outcomes;
    for (std::size_t i = 0; i < result.replies.size(); ++i) {
        const std::optional<Reply> reply = ReadReply(result.replies[i].data(), result.replies[i].size());
        if (!reply || (i == 0) != (reply->type == ReplyType::Hello)) std::abort();
        if (i == 0) continue;
        if (ids.count(reply->id) == 0) std::abort();
        if (reply->type == ReplyType::SweepOutcomes)
            outcomes[reply->id] += static_cast<std::uint32_t>(reply->outcomes.size());
        if (reply->type == ReplyType::SweepDone) {
            if (reply->count != outcomes[reply->id]) std::abort();
            outcomes[reply->id] = 0;
        }
    }
    return 0;
}
