// Window tests run on Qt's offscreen platform with a QApplication that lives
// on main()'s stack for the whole run.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef QAMO_TEST_IEEE_DATA
    // MAC vendors from the small registry fixture, whatever is installed.
    qputenv("QAMO_IP_IEEE_DATA", QAMO_TEST_IEEE_DATA);
#endif
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
