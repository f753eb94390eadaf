// The result file writer: only a regular file is ever replaced, never through
// a link; what it refuses stays as it was, and no temporary file is left.
#include "platform/OutputFile.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace qamo {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh directory of its own, so Entries() counts exactly what that test and the
// writer left there, and a forgotten temporary file shows up as one entry too many.
class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a modifiable
        // string that outlives the call; afterwards it holds the name of the directory made.
        std::string pattern = (fs::temp_directory_path() / "qamo-output-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // The test that runs as root opens the directory to mode 01777; this brings it back to
        // owner-only before the tree is removed.
        if (::geteuid() == 0) ::chmod(dir.c_str(), 0700);
        fs::remove_all(dir);
    }

    // A file that cannot be opened reads as an empty string, so comparing with non-empty content
    // also proves that the file exists.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the caller goes on. Existing content is truncated.
    static void Write(const fs::path& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }
    // Counts direct children only; a default-constructed iterator is the end. A dangling link
    // counts as an entry like any other.
    std::size_t Entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }

    fs::path dir;
};

TEST_F(OutputFileTest, WritesANewFilePrivatelyAndReplacesARegularOneKeepingItsMode) {
    std::string error;
    ASSERT_TRUE(WriteOutputFile(dir / "neu.txt", "eins", error)) << error;
    EXPECT_EQ(Read(dir / "neu.txt"), "eins");
    // A file that did not exist before must come out as 0600, with no bits for group or others.
    EXPECT_EQ(fs::status(dir / "neu.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // The mode a new file gets depends on the umask, so chmod sets 0640 explicitly. It differs
    // from the 0600 of new files, which is what shows that the replaced file's mode was carried
    // over.
    Write(dir / "alt.txt", "alt");
    ::chmod((dir / "alt.txt").c_str(), 0640);
    // An empty string means that the target may be written.
    EXPECT_EQ(OutputTargetProblem(dir / "alt.txt"), "");
    ASSERT_TRUE(WriteOutputFile(dir / "alt.txt", "zwei", error)) << error;
    EXPECT_EQ(Read(dir / "alt.txt"), "zwei");
    EXPECT_EQ(fs::status(dir / "alt.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Entries(), 2u);  // no temporary file left
}

TEST_F(OutputFileTest, RefusesEverythingButARegularFileAndLeavesItAsItWas) {
    Write(dir / "geheim", "geheim");
    fs::create_symlink(dir / "geheim", dir / "link");
    // The target of this link does not exist. A writer that followed the link would create it,
    // which the check on "nirgends" below would reveal.
    fs::create_symlink(dir / "nirgends", dir / "haengend");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "ordner");
    const int unixSocket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (dir / "sock").string();
    // sun_path is a fixed-size array; the strict comparison keeps one byte for the terminating
    // null that strcpy writes.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding creates the socket's entry in the directory, and that entry stays after the
    // descriptor is closed.
    ASSERT_EQ(::bind(unixSocket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(unixSocket);

    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"link", "symbolischer Link"},       {"haengend", "symbolischer Link"},
        {"fifo", "keine gewöhnliche Datei"}, {"ordner", "Verzeichnis"},
        {"sock", "keine gewöhnliche Datei"}, {"fehlt/x", "Verzeichnis fehlt"},
    };
    // Six entries at this point: geheim, link, haengend, fifo, ordner and sock. Six refused writes
    // must not change that number.
    const std::size_t before = Entries();
    for (const Case& c : cases) {
        // The check on its own and the write must give the same reason, so both texts are searched
        // for the same words.
        EXPECT_NE(OutputTargetProblem(dir / c.name).find(c.expected), std::string::npos) << c.name;
        std::string error;
        EXPECT_FALSE(WriteOutputFile(dir / c.name, "protokoll", error)) << c.name;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
    }
    EXPECT_EQ(Read(dir / "geheim"), "geheim");
    // is_symlink looks at the entry itself, so it would turn false if a regular file had been
    // renamed over the link, even with the link's target untouched.
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_TRUE(fs::is_symlink(dir / "haengend"));
    EXPECT_FALSE(fs::exists(dir / "nirgends"));
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    EXPECT_TRUE(fs::is_socket(dir / "sock"));
    EXPECT_EQ(Entries(), before);

    // A device: standard output's /dev/null is the classic victim.
    EXPECT_NE(OutputTargetProblem("/dev/null").find("keine gewöhnliche Datei"), std::string::npos);
}

// As root in a sticky world-writable folder (/tmp), a file that another user
// put there is not replaced: it may be bait for exactly that.
TEST_F(OutputFileTest, RootLeavesAnotherUsersFileInAStickyFolderAlone) {
    // Only root may give a file to another user, so the test is skipped for everyone else.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand files to other users";
    ASSERT_EQ(::chmod(dir.c_str(), 01777), 0);
    Write(dir / "fremd.txt", "fremd");
    ASSERT_EQ(::chown((dir / "fremd.txt").c_str(), 65534, 65534), 0);
    // This file stays with the user running the test and is the counterpart: same folder, same
    // mode, but its replacement must succeed.
    Write(dir / "eigen.txt", "eigen");

    EXPECT_NE(OutputTargetProblem(dir / "fremd.txt").find("anderen Benutzer"), std::string::npos);
    std::string error;
    EXPECT_FALSE(WriteOutputFile(dir / "fremd.txt", "protokoll", error));
    EXPECT_EQ(Read(dir / "fremd.txt"), "fremd");
    EXPECT_TRUE(WriteOutputFile(dir / "eigen.txt", "protokoll", error)) << error;
    EXPECT_TRUE(WriteOutputFile(dir / "neu.txt", "protokoll", error)) << error;
    // fremd.txt, eigen.txt and neu.txt: replacing eigen.txt adds no entry, and the refused write
    // leaves none behind.
    EXPECT_EQ(Entries(), 3u);
}

}  // namespace
}  // namespace qamo
