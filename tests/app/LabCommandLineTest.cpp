// The command line against the window, both with the real probes inside the
// lab: the same range or search gives the same protocol lines, the server
// test's exit status follows its outcome, and bad input sends no packet.
#include "app/CQAMO_IPDlg.h"
#include "app/DialogBuilder.h"
#include "net/SystemProbes.h"
#include "tools/lab/LabEnvironment.h"
#include "widgets/CIPAddressCtrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace qamo::test {
namespace {

struct ProgramRun {
    int exitCode;
    QByteArray out, err;
};

// Runs the program as a child process, without a shell, and waits up to 120 seconds for it. The
// two output channels stay separate, so a test can demand a message on one and silence on the
// other.
ProgramRun RunQamoIp(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(QAMO_IP_BINARY), arguments);
    process.waitForFinished(120000);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// Cuts the text at each end mark and drops whatever follows the last one: with "\n", "a\nb\n"
// gives "a" and "b" without an empty third line, while "a\nb" gives only "a".
std::vector<std::string> Lines(const std::string& text, const std::string& end) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t found; (found = text.find(end, start)) != std::string::npos; start = found + end.size())
        lines.push_back(text.substr(start, found - start));
    return lines;
}

std::string ReadFile(const QString& path) {
    // Binary mode keeps each "\r\n" as it was written, which the comparisons split on.
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class LabCommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp at once and the test body does not run, so no test meets the null
        // window.
        if (!lab::InsideLabPc()) GTEST_SKIP() << "not inside the lab's PC namespace";
        ASSERT_TRUE(directory.isValid());
        qputenv("TMPDIR", directory.path().toUtf8());
        window = std::make_unique<CQAMO_IPDlg>(std::make_unique<SystemProbes>());
        window->show();
        QApplication::processEvents();
        // Fixes the time for the window only. The command line program is a process of its own
        // with its own clock, so the first lines can differ and Body drops them.
        window->SetClock([] { return ProtocolTime{5, 3, 2012, 9, 4}; });
    }

    // The window's protocol file, as the "editor" (cp) got it.
    std::string WindowProtocol() {
        // With -t the target folder comes first, so a file name added at the end of the command is
        // what gets copied.
        qputenv("QAMO_IP_EDITOR", QByteArray("cp -t ") + directory.filePath("out").toUtf8());
        // The folder must exist before the click, because cp -t does not create it.
        QDir(directory.path()).mkpath(QStringLiteral("out"));
        FindControl<QPushButton>(window.get(), 1059)->click();
        const QDir out(directory.filePath(QStringLiteral("out")));
        const QStringList files = out.entryList(QDir::Files);
        // Anything but exactly one copied file gives an empty text, which the callers'
        // ASSERT_FALSE turns into a failure.
        if (files.size() != 1) return {};
        return ReadFile(out.filePath(files.front()));
    }

    void Tick(std::initializer_list<int> ids) {
        for (int id : ids) FindControl<QCheckBox>(window.get(), id)->setChecked(true);
    }

    // Everything but the first line, which carries the time of writing.
    static std::vector<std::string> Body(const std::string& text, const std::string& end) {
        std::vector<std::string> lines = Lines(text, end);
        if (!lines.empty()) lines.erase(lines.begin());
        return lines;
    }

    // Declared before the window, so it is destroyed after it: the folder outlasts the window that
    // works in it.
    QTemporaryDir directory;
    std::unique_ptr<CQAMO_IPDlg> window;
};

TEST_F(LabCommandLine, ScanPrintsTheWindowsProtocolLines) {
    // These ticks and the program's options must select the same steps and rows, or the two
    // protocols would differ.
    Tick({1024, 1027, 1032, 1033});
    FindControl<CIPAddressCtrl>(window.get(), 1020)->setText("192.168.1.29");
    FindControl<CIPAddressCtrl>(window.get(), 1021)->setText("192.168.1.31");
    FindControl<QPushButton>(window.get(), 1025)->click();
    const std::string windowFile = WindowProtocol();
    ASSERT_FALSE(windowFile.empty());

    const QString file = directory.filePath(QStringLiteral("cli.txt"));
    const ProgramRun written = RunQamoIp({"scan", "192.168.1.29", "192.168.1.31", "--names", "--service",
                                          "--show", "reachable,free", "--output", file});
    ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    EXPECT_EQ(Body(ReadFile(file), "\r\n"), Body(windowFile, "\r\n"));

    // Without --show the same rows are expected, so this also pins the default selection to the
    // one named above. Only the line ends differ: "\n" on the terminal, "\r\n" in the file.
    const ProgramRun printed = RunQamoIp({"scan", "192.168.1.29", "192.168.1.31", "--names", "--service"});
    ASSERT_EQ(printed.exitCode, 0) << printed.err.toStdString();
    EXPECT_EQ(Body(printed.out.toStdString(), "\n"), Body(windowFile, "\r\n"));
}

TEST_F(LabCommandLine, FreePrintsTheWindowsProtocolLines) {
    Tick({1032, 1033});
    // The same count that the program gets as its argument below.
    FindControl<QLineEdit>(window.get(), 1017)->setText(QStringLiteral("2"));
    FindControl<QPushButton>(window.get(), 1022)->click();
    const std::string windowFile = WindowProtocol();
    ASSERT_FALSE(windowFile.empty());

    const ProgramRun printed = RunQamoIp({"free", "2"});
    ASSERT_EQ(printed.exitCode, 0) << printed.err.toStdString();
    EXPECT_EQ(Body(printed.out.toStdString(), "\n"), Body(windowFile, "\r\n"));
}

TEST_F(LabCommandLine, ServersPrintsTheOutcomesAndItsStatusFollowsThem) {
    const ProgramRun run = RunQamoIp({"servers", "--profile", "Public"});
    // The whole output is compared, so the order of the three services and their wording count
    // too. One ERROR among them is enough for exit status 1.
    EXPECT_EQ(run.out.toStdString(), "Varno Port 9553 IO\nOstrum Port 9547 ERROR\nDownload Port 9554 IO\n");
    EXPECT_EQ(run.exitCode, 1) << "Ostrum refuses its port";
}

TEST_F(LabCommandLine, BadInputIsRefusedWithoutSendingAPacket) {
    // In order: a number above 255 in an address, an end before the start, a range of 589825
    // addresses, a count that is no number, a profile this command refuses, and an option it does
    // not accept.
    const QStringList bad[] = {
        {"scan", "192.168.1.300", "192.168.1.3"}, {"scan", "192.168.1.9", "192.168.1.1"},
        {"scan", "10.0.0.1", "10.9.0.1"},         {"free", "zwei"},
        {"servers", "--profile", "Prot178"},      {"scan", "192.168.1.1", "192.168.1.3", "--fast"},
    };
    for (const QStringList& arguments : bad) {
        // Read anew for each case, so only the difference counts and packets sent by earlier runs
        // do not matter.
        const long before = lab::SentEchoRequests();
        const ProgramRun run = RunQamoIp(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_FALSE(run.err.isEmpty()) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << arguments.join(' ').toStdString();
        EXPECT_EQ(lab::SentEchoRequests(), before) << arguments.join(' ').toStdString();
    }
}

}  // namespace
}  // namespace qamo::test
