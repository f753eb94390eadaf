// Creating the protocol file in a shared directory: exclusive, owner-only,
// never through a symbolic link, and removed by its owner object.
#include "platform/ProtocolFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qamo {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty private directory, plus one file name and one content that the tests
// share; a test plants what it needs under that name before calling Create.
class ProtocolFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qamo-protocol-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }
    static void Write(const fs::path& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }

    fs::path dir;
    const std::string name = "QAMO_EF_.TXT";
    // Holds CRLF line ends and the single byte E4, which is not valid UTF-8 here, so a line-end or
    // character conversion on the way to the disk would make the comparison fail.
    const std::string bytes = "Zeile 1\r\nGer\xE4t\r\n";
};

TEST_F(ProtocolFileTest, WritesTheBytesOwnerOnlyAndRemovesTheFileAfterwards) {
    std::error_code error;
    {
        // The block ends the object's life before the last check, so it is the destructor that has
        // to remove the file.
        const TemporaryProtocolFile file = TemporaryProtocolFile::Create(dir, name, bytes, error);
        ASSERT_TRUE(file.IsOpen()) << error.message();
        EXPECT_EQ(file.Path(), dir / name);
        EXPECT_EQ(Read(file.Path()), bytes);
        struct stat info {};
        // lstat describes the entry itself; stat would follow a link and report a regular file
        // behind it.
        ASSERT_EQ(::lstat(file.Path().c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    EXPECT_FALSE(fs::exists(dir / name));
}

TEST_F(ProtocolFileTest, ReplacesAnOlderFileOfTheSameName) {
    // The old content is longer than the 16 new bytes, so writing over it without dropping the
    // rest would leave a visible tail.
    Write(dir / name, "old protocol, much longer than the new one ...........");
    std::error_code error;
    const TemporaryProtocolFile file = TemporaryProtocolFile::Create(dir, name, bytes, error);
    ASSERT_TRUE(file.IsOpen()) << error.message();
    EXPECT_EQ(Read(dir / name), bytes);
}

TEST_F(ProtocolFileTest, APlantedSymlinkIsNeitherFollowedNorWrittenThrough) {
    const fs::path victim = dir / "victim.txt";
    Write(victim, "precious");
    fs::create_symlink(victim, dir / name);
    const fs::path missing = dir / "would-be-created.txt";
    // The second name covers a link to nothing: opening it for creation through the link would
    // make the missing target appear.
    fs::create_symlink(missing, dir / "QAMO____.TXT");  // dangling link

    std::error_code error;
    {
        const TemporaryProtocolFile file = TemporaryProtocolFile::Create(dir, name, bytes, error);
        ASSERT_TRUE(file.IsOpen()) << error.message();
        // The link itself must be gone, with a regular file in its place; reading the right bytes
        // alone would also succeed through a link.
        EXPECT_FALSE(fs::is_symlink(dir / name));
        EXPECT_EQ(Read(dir / name), bytes);

        const TemporaryProtocolFile other = TemporaryProtocolFile::Create(dir, "QAMO____.TXT", bytes, error);
        ASSERT_TRUE(other.IsOpen()) << error.message();
        EXPECT_FALSE(fs::exists(missing));
    }
    // Checked after both owners are destroyed, so it covers the removal as well as the writing:
    // neither may reach the link's target.
    EXPECT_EQ(Read(victim), "precious");
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(ProtocolFileTest, SomethingThatCannotBeRemovedIsRefused) {
    // A directory cannot be unlinked like a file, so the name cannot be freed. Create must then
    // report an error and hand back an object that is not open, leaving the directory in place.
    fs::create_directory(dir / name);
    std::error_code error;
    const TemporaryProtocolFile file = TemporaryProtocolFile::Create(dir, name, bytes, error);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(error);
    EXPECT_TRUE(fs::is_directory(dir / name));
}

TEST_F(ProtocolFileTest, MissingDirectoryIsAnErrorNotACrash) {
    std::error_code error;
    const TemporaryProtocolFile file = TemporaryProtocolFile::Create(dir / "gone", name, bytes, error);
    EXPECT_FALSE(file.IsOpen());
    // Comparing with std::errc goes through the portable error condition, so the code's own
    // category does not matter.
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

TEST_F(ProtocolFileTest, OwnerNeverDeletesAFileThatReplacedItsOwn) {
    std::error_code error;
    TemporaryProtocolFile file = TemporaryProtocolFile::Create(dir, name, bytes, error);
    ASSERT_TRUE(file.IsOpen());
    Write(dir / "other", "someone else's");  // made while ours exists: another inode
    // The rename puts the other file under the name while the object still regards the name as its
    // own. Remove() therefore has to tell the files apart by more than their path.
    fs::rename(dir / "other", dir / name);
    file.Remove();
    EXPECT_EQ(Read(dir / name), "someone else's");
}

TEST_F(ProtocolFileTest, MovedOwnerDeletesOnce) {
    std::error_code error;
    // A default-constructed object owns no file and only serves as the target of the move.
    TemporaryProtocolFile outer;
    {
        TemporaryProtocolFile inner = TemporaryProtocolFile::Create(dir, name, bytes, error);
        // After the move, the end of the block destroys inner, which must leave the file alone
        // because outer now owns it.
        outer = std::move(inner);
    }
    EXPECT_TRUE(fs::exists(dir / name));
    outer.Remove();
    EXPECT_FALSE(fs::exists(dir / name));
}

}  // namespace
}  // namespace qamo
