#include "scan/NeighbourWatchListener.h"

namespace qamo {

bool NeighbourWatchListener::Listen(const std::function<void(const WatchSighting&)>& onHeard,
                                    std::stop_token stop, std::string& problem) {
    for (bool first = true; !stop.stop_requested(); first = false) {
        auto rows = m_read();
        if (!rows && first) {
            // A table that cannot be read at all will not be read later.
            problem = "Die Nachbartabelle dieses PCs lässt sich nicht lesen; nur die Sweeps laufen.";
            return false;
        }
        // A read that failed later leaves the last one standing.
        if (rows) {
            std::set<NeighbourRow> read(rows->begin(), rows->end());
            for (const NeighbourRow& row : read)
                // The MAC answered for the address: it uses it.
                if (m_lastRead.count(row) == 0)
                    onHeard(WatchSighting{WatchSource::Neighbour, row.ip, row.mac, {}, {}, true});
            m_lastRead = std::move(read);
        }
        m_wait(m_period, stop);
    }
    return true;
}

}  // namespace qamo
