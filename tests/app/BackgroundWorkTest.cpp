// The worker's last status texts come before the handler's own, also when the
// worker ends before the window has entered its waiting loop.
#include "platform/RunWhileWaiting.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <future>

namespace qamo::test {
namespace {

TEST(BackgroundWork, TextsOfAWorkerThatEndedFirstAreShownBeforeTheWaitReturns) {
    QLabel status;
    std::promise<void> finished;
    BackgroundWork work([&] {
        for (const char* text : {"Teste IP: 192.168.1.1", "Teste IP: 192.168.1.2"})
            PostToUi(&status, [&status, text] { status.setText(QString::fromLatin1(text)); });
        finished.set_value();
    });
    // Forces the early finish: the worker is done before the wait begins.
    finished.get_future().wait();
    work.Wait();
    EXPECT_EQ(status.text(), "Teste IP: 192.168.1.2");

    status.setText(QStringLiteral("Fehler bei der Suche: kaputt"));
    QApplication::processEvents();
    EXPECT_EQ(status.text(), "Fehler bei der Suche: kaputt") << "no late text overwrites the last one";
}

TEST(BackgroundWork, AnExceptionOfTheWorkComesOutOfTheWait) {
    EXPECT_THROW(RunWhileWaiting([] { throw std::runtime_error("kaputt"); }), std::runtime_error);
}

}  // namespace
}  // namespace qamo::test
