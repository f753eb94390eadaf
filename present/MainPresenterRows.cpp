// What the main window does with the rows of its list: the row menu, the
// browser and copying (probing one address again is a command:
// MainPresenter.cpp).
#include "layout/ControlIds.h"
#include "present/MainPresenter.h"
#include "scan/MacVendors.h"
#include "scan/ResultRows.h"
#include "scan/StatusTexts.h"

#include <array>

namespace qamo {

using namespace ids;

namespace {

using RowAction = MainPresenter::RowAction;

struct RowMenuEntry {
    RowAction action;
    const char* text;
};

// The position in this table is the menu's contract: OnRowMenu builds its items in this order and
// uses the index that comes back to look up the action here. The size must match the entries,
// since a missing one would be filled with a null text and the first action, OpenHttp.
constexpr std::array<RowMenuEntry, 6> kRowMenu = {{
    {RowAction::OpenHttp, "Im Browser öffnen"},
    {RowAction::OpenHttps, "Im Browser öffnen (https)"},
    {RowAction::CopyIp, "IP kopieren"},
    {RowAction::CopyMac, "MAC kopieren"},
    {RowAction::CopyRows, "Zeilen kopieren"},
    {RowAction::ProbeAgain, "Erneut prüfen"},
}};

// The MAC a row shows: only a reachable record's learnt one.
std::string ShownMac(const HostRecord& host) {
    return host.Has(HOST_REACHABLE) && host.Has(HOST_MAC_KNOWN) ? RowTextsFor(host).mac : std::string();
}

// The count picks the word: 1 gives "1 Zeile", 3 gives "3 Zeilen", and 0 takes the plural too.
std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

// Turns list places into indexes into m_hosts by way of m_shownHosts, as sorting and filtering
// make the two differ. With m_shownHosts {4, 0, 2}, the selected places 0 and 2 give the records 4
// and 2. Places or indexes out of range are dropped, so callers may index m_hosts with the result
// unchecked.
std::vector<std::size_t> MainPresenter::SelectedHosts() const {
    std::vector<std::size_t> hosts;
    for (std::size_t place : m_view.SelectedRows())
        if (place < m_shownHosts.size() && m_shownHosts[place] < m_state.m_hosts.size())
            hosts.push_back(m_shownHosts[place]);
    return hosts;
}

void MainPresenter::OnRowMenu() {
    if (m_command.Running()) return;
    const std::vector<std::size_t> hosts = SelectedHosts();
    if (hosts.empty()) return;
    // One selected row with a MAC is enough to enable the copying; CopyFromHosts skips the rows
    // that have none.
    bool anyMac = false;
    for (std::size_t host : hosts) anyMac = anyMac || !ShownMac(m_state.m_hosts[host]).empty();
    std::vector<MainView::MenuItem> items;
    for (const RowMenuEntry& entry : kRowMenu) {
        const bool enabled = entry.action == RowAction::CopyMac ? anyMac : true;
        items.push_back({entry.text, enabled});
    }
    const std::optional<std::size_t> chosen = m_view.ShowRowMenu(items);
    // Nothing chosen, an index beyond the table and a disabled item all end here without an
    // action.
    if (!chosen || *chosen >= kRowMenu.size() || !items[*chosen].enabled) return;
    OnRowAction(kRowMenu[*chosen].action);
}

void MainPresenter::OnRowAction(RowAction action) {
    if (m_command.Running()) return;
    const std::vector<std::size_t> hosts = SelectedHosts();
    if (hosts.empty()) return;
    // The browser and the new probe take the first selected row.
    const HostRecord& first = m_state.m_hosts[hosts.front()];
    switch (action) {
    case RowAction::OpenHttp:
    case RowAction::OpenHttps: {
        const std::string url = (action == RowAction::OpenHttp ? "http://" : "https://") + first.ip + "/";
        SetStatusText(m_view.OpenInBrowser(url) ? "Im Browser geöffnet: " + url
                                                : "Kein Browser gestartet für " + url);
        break;
    }
    case RowAction::ProbeAgain:
        // Passed as an index, not as the reference above: ProbeAgain overwrites that record with
        // the new result.
        ProbeAgain(hosts.front());
        break;
    default:
        CopyFromHosts(action, hosts);
        break;
    }
}

void MainPresenter::CopyFromHosts(RowAction action, const std::vector<std::size_t>& hosts) {
    std::string text;
    std::size_t lines = 0;
    for (std::size_t index : hosts) {
        const HostRecord& host = m_state.m_hosts[index];
        std::string line = action == RowAction::CopyIp    ? host.ip
                           : action == RowAction::CopyMac ? ShownMac(host)
                                                          : ProtocolRowLine(host);
        // Rows without a shown MAC add neither a blank line nor to the count, so the status tells
        // what was really copied.
        if (line.empty()) continue;
        text += line + "\n";
        ++lines;
    }
    // Returning here leaves the clipboard as it was.
    if (lines == 0) {
        SetStatusText("Keine MAC bekannt");
        return;
    }
    // One address is copied as it is, to be pasted into a field.
    if (lines == 1 && action != RowAction::CopyRows) text.pop_back();
    m_view.CopyToClipboard(text);
    switch (action) {
    case RowAction::CopyIp:
        // A single address can stand in the status line because its line break was removed above.
        SetStatusText("Kopiert: " + (lines == 1 ? text : Counted(lines, "IP", "IPs")));
        break;
    case RowAction::CopyMac:
        SetStatusText("Kopiert: " + (lines == 1 ? text : Counted(lines, "MAC", "MACs")));
        break;
    default:
        SetStatusText("Kopiert: " + Counted(lines, "Zeile", "Zeilen"));
        break;
    }
}

}  // namespace qamo
