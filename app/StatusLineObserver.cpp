/*
 * Posts a copy of the text with a guarded pointer, so a label destroyed in the meantime is
 * skipped.
 */
#include "app/StatusLineObserver.h"

#include "platform/RunWhileWaiting.h"

namespace qamo {

void StatusLineObserver::SetStatusText(const std::string& text) {
    QPointer<QLabel> label = m_statusLine;
    PostToUi(label, [label, text = QString::fromStdString(text)] {
        if (!label) return;
        label->setText(text);
        label->repaint();
    });
}

}  // namespace qamo
