// The presenter over a fake view and the scripted probes, with this PC at
// 192.168.1.20 and two answering hosts: the fixture of the presenter tests.
#pragma once

#include "FakeMainView.h"
#include "layout/ControlIds.h"
#include "present/MainPresenter.h"
#include "support/FakeProbes.h"

#include <string>
#include <vector>

namespace qamo::test {

using namespace ids;

inline constexpr int kCommandButtons[] = {kIdTestServersButton, kIdSearchFreeButton, kIdScanRangeButton,
                                          kIdRefillButton,      kIdProtocolButton,   kIdSaveAsButton};

// One column of rows, top to bottom.
inline std::vector<std::string> Cells(const std::vector<ResultRow>& rows, std::size_t column) {
    std::vector<std::string> cells;
    cells.reserve(rows.size());
    for (const ResultRow& row : rows) cells.push_back(row.cells[column]);
    return cells;
}
inline std::vector<std::string> Ips(const std::vector<ResultRow>& rows) { return Cells(rows, kColumnIp); }

struct Window {
    FakeProbes probes;
    FakeMainView view;
    MainPresenter presenter{view, probes};

    Window() {
        probes.SetLocalAddresses("192.168.1.20|10.0.0.7");
        probes.Host("192.168.1.20").mac = "02:10:00:00:00:20";
        probes.Host("10.0.0.7").mac = "02:10:00:00:00:07";
        probes.Answering("192.168.1.2", "02:10:00:00:00:02", "buero-pc.lab.invalid");
        probes.Answering("192.168.1.3", "02:3A:7D:00:00:03").openPorts = {"60117"};
        presenter.SetSleepFunction([](std::chrono::milliseconds) {});
        presenter.OnShowWindow(Palette{});
    }
    void ScanRange(const std::string& first, const std::string& last) {
        view.texts[kIdRangeStart] = first;
        view.texts[kIdRangeEnd] = last;
        presenter.OnScanRange();
    }
    std::string Status() const { return view.Text(kIdStatusLine); }
};

}  // namespace qamo::test
