#include "cli/ConsoleObserver.h"

#include "scan/StatusTexts.h"

#include <algorithm>
#include <cstdio>

namespace qamo {

void ProgressLine::Show(const std::string& text) {
    if (!m_enabled) return;
    // Carriage return, the text, and "erase to end of line" for a shorter text.
    m_stream << '\r' << text << "\033[K" << std::flush;
    m_shown = true;
}

void ProgressLine::Finish() {
    if (!m_enabled || !m_shown) return;
    m_stream << "\r\033[K" << std::flush;
    m_shown = false;
}

void ProgressLine::Keep() {
    if (!m_enabled || !m_shown) return;
    m_stream << '\n' << std::flush;
    m_shown = false;
}

void ConsoleScanObserver::SetStatusText(const std::string& text) {
    if (text.empty()) return;
    // Both searches announce every address with "Teste IP: "; the free search
    // reports no progress of its own, so the addresses are counted here. The
    // parallel searches' texts carry their own counts.
    const bool testing = text.rfind(TestingStatusText(""), 0) == 0;
    const bool perAddress =
        testing || text.rfind(PingErrorStatusText(""), 0) == 0 || text.rfind(MacErrorStatusText(""), 0) == 0;
    if (!perAddress) {
        // The parallel searches' running counts begin "Teste"; their
        // summaries do not.
        m_summaryShown = text.rfind("Teste ", 0) != 0;
        m_line.Show(text);
        return;
    }
    m_summaryShown = false;
    if (testing) ++m_number;
    // The texts end in the address they are about.
    const std::size_t own = m_addressNumber ? m_addressNumber(text.substr(text.rfind(' ') + 1)) : 0;
    m_line.Show(CountedStatusText(text, own != 0 ? own : m_number, m_total));
}

void ConsoleScanObserver::Finish() {
    if (m_summaryShown)
        m_line.Keep();
    else
        m_line.Finish();
}

void ConsoleScanObserver::SetProgress(std::size_t done, std::size_t total) {
    // The parallel searches announce no address: their count comes from here.
    m_number = std::max(m_number, done);
    m_total = total;
}

void ConsoleServerTestObserver::SetFieldText(ServerField, const std::string& text) { m_line.Show(text); }

}  // namespace qamo
