#include "cli/NeighbourWatch_windows.h"

#include "net/NeighbourTable_windows.h"
#include "scan/NeighbourWatchListener.h"

namespace qamo {

std::unique_ptr<WatchListener> MakeNeighbourWatchListener(SweepActivity& sweeps) {
    auto read = [&sweeps]() -> std::optional<std::vector<NeighbourRow>> {
        std::optional<std::vector<ReachableNeighbour>> entries;
        // Under Wine reading the table beside a sweep's requests corrupts
        // the heap: the read waits for the sweep, the next sweep for it.
        sweeps.ReadWhileIdle([&entries] { entries = ReadReachableNeighbours(); });
        if (!entries) return std::nullopt;
        std::vector<NeighbourRow> rows;
        rows.reserve(entries->size());
        for (ReachableNeighbour& entry : *entries)
            rows.push_back({std::move(entry.ip), std::move(entry.mac)});
        return rows;
    };
    return std::make_unique<NeighbourWatchListener>(std::move(read), SleepUnlessStopped);
}

}  // namespace qamo
