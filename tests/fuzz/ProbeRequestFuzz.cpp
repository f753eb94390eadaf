// libFuzzer target for the probe helper's strict readers: any bytes, as a
// peer could send them. A message the reader accepts must be written back
// byte for byte (one encoding per message), and the request check must
// decide on it without fault.
#include "net/ProbeProtocol.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qamo::probe;
    if (const std::optional<Request> request = ReadRequest(data, size)) {
        (void)RequestProblem(*request);
        const Message written = WriteRequest(*request);
        if (written.size() != size || std::memcmp(written.data(), data, size) != 0) std::abort();
    }
    if (const std::optional<Reply> reply = ReadReply(data, size)) {
        const Message written = WriteReply(*reply);
        if (written.size() != size || std::memcmp(written.data(), data, size) != 0) std::abort();
    }
    return 0;
}
