#include "present/ResultRow.h"

#include "scan/StatusTexts.h"

namespace qamo {

std::vector<ResultRow> ResultRowsFor(const HostTable& hosts, const ListFilter& filter, const Palette& palette,
                                     std::string (*vendorOf)(std::string_view mac)) {
    std::vector<ResultRow> rows;
    const std::vector<std::size_t> passing = RowsPassingFilter(hosts, filter);
    rows.reserve(passing.size());
    for (std::size_t index : passing) {
        const HostRecord& host = hosts[index];
        const RowTexts texts = RowTextsFor(host);
        ResultRow row;
        row.cells = {texts.p, texts.s, texts.ip, "", ""};
        if (texts.p == "1") {
            if (host.Has(HOST_MAC_KNOWN)) {
                row.cells[3] = texts.mac;
                if (vendorOf) row.vendor = vendorOf(host.mac);
            }
            if (host.Has(HOST_NAME_KNOWN)) row.cells[4] = texts.name;
        } else if (host.arpOnly) {
            // Free, yet a device answered ARP (a firewall that drops echo).
            row.rowToolTip = kArpOnlyToolTip;
        }
        for (RowColour colour : RowColourSteps(host.state)) row.background = ColourFor(colour, palette);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace qamo
