// The reader of input files: only regular files within their size limit; a
// FIFO or a device is refused at once, never waited on or read without end.
#include "platform/InputFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace qamo {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh folder of its own, so that the fixed file names used below cannot meet
// those of another test or run.
class InputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qamo-input-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so the pattern must be a modifiable
        // string and is copied to dir only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    // remove_all deletes a symbolic link itself and doesn't follow it, so the link to /dev/zero
    // leaves the device alone.
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

TEST_F(InputFileTest, ReadsARegularFileUpToItsLimit) {
    const std::string content(3 * 1024 * 1024 + 17, 'x');  // more than one chunk
    // The temporary stream closes at the end of this statement, so the whole content is in the
    // file before it is read.
    std::ofstream(dir / "gross", std::ios::binary) << content;
    std::string text, error;
    // The limit is inclusive: a file of exactly that size is read, while a limit one byte lower
    // refuses it.
    ASSERT_TRUE(ReadInputFile(dir / "gross", content.size(), {}, text, error)) << error;
    EXPECT_EQ(text, content);
    EXPECT_FALSE(ReadInputFile(dir / "gross", content.size() - 1, {}, text, error));
    EXPECT_NE(error.find("zu groß"), std::string::npos) << error;
}

TEST_F(InputFileTest, RefusesWhatIsNoRegularFileWithoutWaiting) {
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);  // no writer: a blocking open would hang
    fs::create_directory(dir / "ordner");
    fs::create_symlink("/dev/zero", dir / "null-link");
    struct Case {
        fs::path path;
        const char* expected;
    };
    const Case cases[] = {
        {dir / "fifo", "keine gewöhnliche Datei"},
        {"/dev/zero", "keine gewöhnliche Datei"},
        {dir / "null-link", "keine gewöhnliche Datei"},
        {dir / "ordner", "Verzeichnis"},
        {dir / "fehlt", "nicht vorhanden"},
    };
    for (const Case& c : cases) {
        // Fresh strings for each case, so that neither the message nor the empty text can stem
        // from the case before.
        std::string text, error;
        EXPECT_FALSE(ReadInputFile(c.path, 1024, {}, text, error)) << c.path;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.path << ": " << error;
        EXPECT_TRUE(text.empty());
    }
}

TEST_F(InputFileTest, AStopRequestEndsTheRead) {
    std::ofstream(dir / "datei", std::ios::binary) << "inhalt";
    std::stop_source stop;
    // The stop is requested before the read begins. The file is regular and its 6 bytes are far
    // below the limit, so only the stop can make the call fail.
    stop.request_stop();
    std::string text, error;
    EXPECT_FALSE(ReadInputFile(dir / "datei", 1024, stop.get_token(), text, error));
    EXPECT_NE(error.find("abgebrochen"), std::string::npos);
}

}  // namespace
}  // namespace qamo
