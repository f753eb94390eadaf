// The server test's fields and the protocol file as the window makes them.
#include "WindowFixture.h"
#include "platform/RunWhileWaiting.h"
#include "scan/ServerAddresses.h"
#include "widgets/CIPAddressCtrl.h"
#include "widgets/CYellowEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qamo::test {
namespace {

namespace fs = std::filesystem;

// Equality covers text and colour together, so a field with the right words on the wrong
// background still fails an EXPECT_EQ.
struct Field {
    QString text;
    Colorref colour;
    bool operator==(const Field&) const = default;
};
// GoogleTest finds this operator through the argument's namespace and uses it in failure messages.
// The colour is printed in hex.
std::ostream& operator<<(std::ostream& out, const Field& field) {
    return out << qPrintable(field.text) << " #" << std::hex << field.colour;
}

// The colour comes from the control's own CtlColor() answer. Since this reads a widget, it has to
// run on the UI thread, also when a probe hook asks for it.
Field FieldOf(const OpenWindow& open, int id) {
    auto* edit = open.Control<CYellowEdit>(id);
    return {edit->text(), edit->CtlColor().background};
}

// Varno answers and accepts, the Ostrum/Download host answers and refuses
// Ostrum's port but accepts Download's.
void ScriptPublicServers(FakeProbes& probes) {
    probes.Answering(PUBLIC_VARNO_ADDRESS).openPorts = {"9553"};
    // One entry serves two fields: 9547 is not in the list and is refused, 9554 is and is
    // accepted.
    probes.Answering(PUBLIC_OSTRUM_ADDRESS).openPorts = {"9554"};
}

TEST(ServerTestWindow, ShowsEachOutcomeWithItsTextAndColour) {
    const OpenWindow open = ShowMainWindow(ScriptPublicServers);
    // The expectations follow directly, so the click has to return only when the whole server test
    // is through.
    open.Control<QPushButton>(1007)->click();
    const Palette p;
    EXPECT_EQ(FieldOf(open, 1008), (Field{"Varno Port 9553 IO", p.ColourFree}));
    // A host that answers while its port refuses gets ColourDevice and the port number. A silent
    // host gets ColourOccupied and no port.
    EXPECT_EQ(FieldOf(open, 1009), (Field{"Ostrum Port 9547 ERROR", p.ColourDevice}));
    EXPECT_EQ(FieldOf(open, 1010), (Field{"Download Port 9554 IO", p.ColourFree}));
    EXPECT_TRUE(open.Control(1007)->isEnabled());
    const ServerTestResult& result = open.window->State().m_settings.m_serverTest;
    // Reachable and port open are separate flags: "Ostrum Port 9547 ERROR" is ostrumReachable true
    // with ostrumPortOpen false.
    EXPECT_TRUE(result.varnoReachable && result.varnoPortOpen && result.ostrumReachable);
    EXPECT_FALSE(result.ostrumPortOpen);
}

TEST(ServerTestWindow, SilentServersGiveErrorWithoutAConnectionAttempt) {
    // Without a script no server answers the ping, so each field goes to ERROR without naming a
    // port.
    const OpenWindow open = ShowMainWindow();
    open.Control<QPushButton>(1007)->click();
    const Palette p;
    EXPECT_EQ(FieldOf(open, 1008), (Field{"Varno ERROR", p.ColourOccupied}));
    EXPECT_EQ(FieldOf(open, 1009), (Field{"Ostrum ERROR", p.ColourOccupied}));
    EXPECT_EQ(FieldOf(open, 1010), (Field{"Download ERROR", p.ColourOccupied}));
    EXPECT_TRUE(open.probes->CallsStartingWith("TestTcpPort").empty());
}

TEST(ServerTestWindow, TheChosenProfileDecidesAddressesAndPorts) {
    struct Case {
        int selection;
        std::vector<std::string> connects;
    };
    // With -1 nothing is selected and the public addresses are used. With 1 the addresses change
    // and Varno's port goes from 9553 to 9548, while 9547 and 9554 stay. The order within each
    // list counts too: Varno, Ostrum, Download.
    const Case cases[] = {
        {-1,
         {std::string("TestTcpPort ") + PUBLIC_VARNO_ADDRESS + " 9553",
          std::string("TestTcpPort ") + PUBLIC_OSTRUM_ADDRESS + " 9547",
          std::string("TestTcpPort ") + PUBLIC_DOWNLOAD_ADDRESS + " 9554"}},
        {1,
         {std::string("TestTcpPort ") + PRIV192_VARNO_ADDRESS + " 9548",
          std::string("TestTcpPort ") + PRIV192_OSTRUM_ADDRESS + " 9547",
          std::string("TestTcpPort ") + PRIV192_DOWNLOAD_ADDRESS + " 9554"}},
    };
    for (const Case& c : cases) {
        // A new window for each case starts with an empty call log. The hosts answer but get no
        // open ports, because a connection is attempted only after an answer and just the attempts
        // are compared.
        const OpenWindow open = ShowMainWindow([](FakeProbes& probes) {
            for (const char* address : {PUBLIC_VARNO_ADDRESS, PUBLIC_OSTRUM_ADDRESS, PRIV192_VARNO_ADDRESS,
                                        PRIV192_DOWNLOAD_ADDRESS})
                probes.Answering(address);
        });
        open.Control<QComboBox>(1031)->setCurrentIndex(c.selection);
        open.Control<QPushButton>(1007)->click();
        EXPECT_EQ(open.probes->CallsStartingWith("TestTcpPort"), c.connects) << c.selection;
        for (const std::string& ping : open.probes->CallsStartingWith("Ping "))
            EXPECT_TRUE(ping.ends_with(" 1000")) << ping;
    }
}

TEST(ServerTestWindow, WhileVarnoConnectsTheFieldsShowTheIntermediateState) {
    const OpenWindow open = ShowMainWindow(ScriptPublicServers);
    std::vector<Field> seen;
    // Starts as true, and seen starts empty, so a hook that never fires fails the expectations
    // below instead of passing unnoticed.
    bool buttonEnabled = true;
    open.probes->onCall = [&](const std::string& call) {
        // Picks the one moment when Varno has answered its ping but its port is still undecided.
        // Pings and the later connections pass through.
        if (call != std::string("TestTcpPort ") + PUBLIC_VARNO_ADDRESS + " 9553") return;
        // Qt allows widgets to be read on the UI thread only, so the hook has the reading done
        // there. It waits for the result, which keeps the server test halted at this point
        // meanwhile.
        RunOnUiAndWait(open.window.get(), [&] {
            seen = {FieldOf(open, 1008), FieldOf(open, 1009), FieldOf(open, 1010)};
            buttonEnabled = open.Control(1007)->isEnabled();
        });
    };
    open.Control<QPushButton>(1007)->click();
    const Palette p;
    // Varno already has the colour of an answering host but no port text yet. The other two fields
    // still show their waiting text in neutral.
    EXPECT_EQ(seen, (std::vector<Field>{{"Varno", p.ColourDevice},
                                        {"Test Ostrum offen", p.ColourNeutral},
                                        {"Test Download offen", p.ColourNeutral}}));
    EXPECT_FALSE(buttonEnabled);
}

TEST(ServerTestWindow, PausesAfterVarnoAndOstrumAndASecondTestStartsClean) {
    const OpenWindow open = ShowMainWindow(ScriptPublicServers);
    std::vector<std::chrono::milliseconds> pauses;
    // The replacement records each pause instead of sleeping. Two entries of 500 ms for three
    // servers mean that none follows Download.
    open.window->SetSleepFunction([&](std::chrono::milliseconds pause) { pauses.push_back(pause); });
    open.Control<QPushButton>(1007)->click();
    EXPECT_EQ(pauses, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(500),
                                                              std::chrono::milliseconds(500)}));

    // The first run left varnoReachable true. With the ping at 0 Varno falls silent, so the second
    // run must end with false.
    open.probes->Host(PUBLIC_VARNO_ADDRESS).ping = 0;
    bool clearedAtStart = false;
    open.probes->onCall = [&](const std::string& call) {
        // rfind with position 0 is a prefix test. The flag is sampled during the pings, while the
        // second test is still running, and stays true once a ping has seen varnoReachable
        // cleared.
        if (call.rfind("Ping ", 0) == 0 && !clearedAtStart)
            clearedAtStart = !open.window->State().m_settings.m_serverTest.varnoReachable;
    };
    open.Control<QPushButton>(1007)->click();
    EXPECT_TRUE(clearedAtStart);
    EXPECT_FALSE(open.window->State().m_settings.m_serverTest.varnoReachable);
    EXPECT_EQ(FieldOf(open, 1008).text, "Varno ERROR");
}

// The protocol: a fixed clock, a private temporary directory and an "editor"
// that copies the file it is given.
struct ProtocolFixture : ::testing::Test {
    // The members are initialised in this order, before SetUp() changes TMPDIR: root lies in the
    // real temporary directory, and tmp and copies build on it. The process id keeps test programs
    // running at the same time apart.
    fs::path root = fs::temp_directory_path() / ("qamo-protocol-test-" + std::to_string(::getpid()));
    fs::path tmp = root / "tmp";
    fs::path copies = root / "copies";
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing. Restore() relies on that difference.
    QByteArray oldTmp = qgetenv("TMPDIR");
    QByteArray oldEditor = qgetenv("QAMO_IP_EDITOR");

    void SetUp() override {
        fs::create_directories(tmp);
        fs::create_directories(copies);
        qputenv("TMPDIR", QByteArray::fromStdString(tmp.string()));
        // "cp -t" takes the target folder first, so the protocol's path can be appended as the
        // last argument. The copy outlives the file, which is deleted after the editor ends.
        qputenv("QAMO_IP_EDITOR", QByteArray::fromStdString("cp -t " + copies.string()));
    }
    void TearDown() override {
        Restore("TMPDIR", oldTmp);
        Restore("QAMO_IP_EDITOR", oldEditor);
        fs::remove_all(root);
    }
    static void Restore(const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Binary mode keeps each \r\n as written. A file that does not exist reads as an empty string,
    // so the comparison fails instead of throwing.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    static void WriteProtocol(const OpenWindow& open) {
        // The values are day, month, year, hour and minute: {5, 3, 2012, 9, 4} is printed as
        // "05.03.2012 09:04", with leading zeros.
        open.window->SetClock([] { return ProtocolTime{5, 3, 2012, 9, 4}; });
        open.Control<QPushButton>(1059)->click();
    }
};

TEST_F(ProtocolFixture, WritesTheExactBytesShowsThemAndDeletesTheFile) {
    const OpenWindow open = ShowMainWindow([](FakeProbes& probes) {
        probes.SetLocalAddresses("192.168.1.20");
        probes.Answering("192.168.1.1", "02:10:00:00:00:01", "router.lab.invalid");
        probes.Answering("192.168.1.2", "02:3A:7D:00:00:02");
    });
    for (int id : {1024, 1032, 1033}) open.Control<QCheckBox>(id)->setChecked(true);
    // A free search typed from .0 upwards: .1 named, .2 a device, .3 free.
    open.Control<QComboBox>(1014)->setEditText("192.168.1.0");
    // One free address is wanted, so the search ends at .3, the first one that does not answer.
    open.Control<QLineEdit>(1017)->setText("1");
    open.Control<QPushButton>(1022)->click();

    WriteProtocol(open);
    const std::string expected =
        "QAMO_IP Protokoll\t\t vom: 05.03.2012 09:04\r\n"
        "\r\n"
        "PC IP: \t\t\t192.168.1.0\r\n"
        "Varno: \t\t\tVarno ERROR\r\n"
        "Ostrum: \t\t\tOstrum ERROR\r\n"
        "Arbeitsmodus: \t\tFreie IPs Anz.:1\r\n"
        "\r\n"
        "Aktiv\tService\tIP-Adresse\tMac-Adresse\tPC Name\r\n"
        "1\t0\t192.168.1.1\t02:10:00:00:00:01\trouter.lab.invalid\r\n"
        "1\t0\t192.168.1.2\t02:3A:7D:00:00:02\t\r\n"
        "0\t0\t192.168.1.3\t\t\r\n";
    // The file name follows the checked boxes: this set gives "EF_" after "QAMO_", the set of the
    // next test gives "E_Q", and no box at all gives three underscores.
    EXPECT_EQ(Read(copies / "QAMO_EF_.TXT"), expected);
    EXPECT_TRUE(fs::is_empty(tmp)) << "deleted with its folder after the editor ended";
}

TEST_F(ProtocolFixture, ListsDevicesWithThePortsOfTheProfileSelectedNow) {
    const OpenWindow open = ShowMainWindow([](FakeProbes& probes) {
        probes.SetLocalAddresses("192.168.1.20");
        probes.Answering("192.168.1.2", "02:10:00:00:00:02", "buero-pc.lab.invalid");
        // The open port puts a 1 in this device's Service column.
        probes.Answering("192.168.1.3", "02:3A:7D:00:00:03").openPorts = {"60117"};
        probes.Answering(PUBLIC_VARNO_ADDRESS).openPorts = {"9553"};
        probes.Answering(PUBLIC_OSTRUM_ADDRESS);
    });
    open.Control<QPushButton>(1007)->click();           // server test with "Public"
    open.Control<QComboBox>(1031)->setCurrentIndex(1);  // then "Priv192" is chosen
    for (int id : {1024, 1027, 1032, 1034}) open.Control<QCheckBox>(id)->setChecked(true);
    open.Control<CIPAddressCtrl>(1020)->setText("192.168.1.1");
    open.Control<CIPAddressCtrl>(1021)->setText("192.168.1.3");
    open.Control<QPushButton>(1025)->click();

    WriteProtocol(open);
    const std::string text = Read(copies / "QAMO_E_Q.TXT");
    // The outcome and the port number have different sources: IO was found on 9553 during the test
    // with the first profile, but 9548 is printed because the second one is selected when the
    // protocol is written.
    EXPECT_NE(text.find("Varno: \t\t\tVarno IO & Port 9548 IO\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Ostrum: \t\t\tOstrum IO & Port 9547 ERROR\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Arbeitsmodus: \t\tIP Bereichssuche von: 192.168.1.1 bis: 192.168.1.3\r\n"),
              std::string::npos)
        << text;
    // The row follows the header directly, so the silent .1 and also .2, which answers but has no
    // open port, are left out.
    EXPECT_TRUE(text.ends_with("PC Name\r\n1\t1\t192.168.1.3\t02:3A:7D:00:00:03\t\r\n")) << text;
}

TEST_F(ProtocolFixture, AnEditorThatFailsLeavesNoFileAndTheStatusLineSaysWhy) {
    struct Case {
        const char* editor;
        const char* status;
    };
    // Two ways to fail: a program that cannot be started, and one that starts but ends with status
    // 1, as "false" does by definition.
    const Case cases[] = {
        {"/nonexistent/editor",
         "Protokoll: Editor \"/nonexistent/editor\" konnte nicht gestartet werden (QAMO_IP_EDITOR prüfen)"},
        {"false", "Protokoll: Editor \"false\" endete mit Fehler (Status 1)"},
    };
    for (const Case& c : cases) {
        qputenv("QAMO_IP_EDITOR", c.editor);
        const OpenWindow open = ShowMainWindow();
        WriteProtocol(open);
        EXPECT_EQ(open.Status(), QString::fromUtf8(c.status));
        // The temporary file and its folder must go after a failure too, not just after an editor
        // that ended well.
        EXPECT_TRUE(fs::is_empty(tmp)) << c.editor;
        EXPECT_TRUE(fs::is_empty(copies)) << c.editor;
    }
}

TEST_F(ProtocolFixture, NoTemporaryDirectoryIsReported) {
    // root exists but "missing" is never created in it, so TMPDIR names no directory.
    qputenv("TMPDIR", QByteArray::fromStdString((root / "missing").string()));
    const OpenWindow open = ShowMainWindow();
    WriteProtocol(open);
    EXPECT_TRUE(
        open.Status().startsWith(QString::fromUtf8("Protokoll: kein Verzeichnis für temporäre Dateien")))
        << qPrintable(open.Status());
    // Without a file the editor is not run, so nothing was copied.
    EXPECT_TRUE(fs::is_empty(copies));
}

TEST_F(ProtocolFixture, TheFileLivesInAPrivateDirectoryUnderItsOwnName) {
    // The editor command with quotes, as a user would write it: it records
    // the folder's mode and the file's name.
    const std::string record = "sh -c \"stat -c %a \\\"$(dirname \\\"$1\\\")\\\" > " +
                               (copies / "mode").string() + " && basename \\\"$1\\\" > " +
                               (copies / "name").string() + "\" sh";
    // After splitting, sh receives the quoted script as one argument. The trailing "sh" becomes $0
    // and the appended protocol path becomes $1, which the script reads.
    qputenv("QAMO_IP_EDITOR", QByteArray::fromStdString(record));
    const OpenWindow open = ShowMainWindow();
    WriteProtocol(open);
    // 700 gives access to the owner alone. The newline comes from stat, as the one after the name
    // comes from basename.
    EXPECT_EQ(Read(copies / "mode"), "700\n");
    EXPECT_EQ(Read(copies / "name"), "QAMO____.TXT\n");
    EXPECT_TRUE(fs::is_empty(tmp)) << "file and folder are gone";
}

TEST_F(ProtocolFixture, AnotherUsersFileOfTheSameNameNeitherBlocksNorIsTouched) {
    const fs::path target = root / "victim";
    { std::ofstream(target) << "keep me"; }
    // Opening this name directly in tmp would write through the link into the target. With a
    // folder of its own the protocol can keep the name without meeting the link.
    fs::create_symlink(target, tmp / "QAMO____.TXT");
    fs::create_directory(tmp / "QAMO_E__.TXT");
    const OpenWindow open = ShowMainWindow();
    WriteProtocol(open);
    EXPECT_EQ(Read(target), "keep me");
    EXPECT_TRUE(Read(copies / "QAMO____.TXT").starts_with("QAMO_IP Protokoll\t\t vom: 05.03.2012 09:04\r\n"));
    // Deleting the protocol must take its own folder and leave the link, which was there before.
    EXPECT_TRUE(fs::is_symlink(tmp / "QAMO____.TXT"));
}

}  // namespace
}  // namespace qamo::test
