/*
 * Decides which host records become rows of a result list and what each row shows.
 * RowsPassingFilter gives table indices, RowTextsFor the cells, and RowColourSteps with ColourFor
 * the paint. Everything is worked out from the record alone, with no state kept between calls.
 */
#include "scan/ResultRows.h"

#include "scan/OutsideText.h"

namespace qamo {

bool PassesListFilter(const HostRecord& host, bool reachableChecked, bool freeChecked,
                      bool devicesOnlyChecked) {
    // Device-only wins over the other two boxes, whatever they say.
    if (devicesOnlyChecked) return host.Has(HOST_QAMO_DEVICE);
    if (host.Has(HOST_REACHABLE)) return reachableChecked;
    return freeChecked;
}

bool PassesListFilter(const HostRecord& host, const ListFilter& filter) {
    return PassesListFilter(host, filter.reachable, filter.free, filter.devicesOnly);
}

// The indices hold only as long as hosts keeps its order and size.
std::vector<std::size_t> RowsPassingFilter(const HostTable& hosts, const ListFilter& filter) {
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < hosts.size(); ++i)
        if (PassesListFilter(hosts[i], filter)) rows.push_back(i);
    return rows;
}

RowTexts RowTextsFor(const HostRecord& host) {
    RowTexts texts;
    const bool reachable = host.Has(HOST_REACHABLE);
    // A request that never left: not tested, neither answering nor free.
    texts.p = reachable ? "1" : host.unknown ? "?" : "0";
    texts.s = host.Has(HOST_SERVICE_OPEN) ? "1" : "0";
    texts.ip = host.ip;
    // Names come from the LAN: a control character shows as its picture in
    // both windows (DisplayText).
    if (reachable && host.Has(HOST_MAC_KNOWN)) texts.mac = DisplayText(host.mac);
    // A name without its flag, or on a silent host, stays blank.
    if (reachable && host.Has(HOST_NAME_KNOWN)) texts.name = DisplayText(host.name);
    return texts;
}

std::vector<RowColour> RowColourSteps(std::int32_t state) {
    std::vector<RowColour> steps;
    // Example: an answering device with its service open gives Occupied, Device, DeviceService,
    // and ends up in the last colour.
    steps.push_back((state & HOST_REACHABLE) ? RowColour::Occupied : RowColour::Free);
    if (state & HOST_QAMO_DEVICE) steps.push_back(RowColour::Device);
    if (state & HOST_SERVICE_OPEN) steps.push_back(RowColour::DeviceService);
    return steps;
}

Colorref ColourFor(RowColour colour, const Palette& palette) {
    switch (colour) {
    case RowColour::Free:
        return palette.ColourFree;
    case RowColour::Occupied:
        return palette.ColourOccupied;
    case RowColour::Device:
        return palette.ColourDevice;
    case RowColour::DeviceService:
        return palette.ColourDeviceService;
    }
    // Reached only by a value outside the enum.
    return palette.ColourFree;
}

}  // namespace qamo
