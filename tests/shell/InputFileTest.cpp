// The checked reading of the game's input files: only regular files of a size the reader takes.
#include "InputFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Row {
    const char* label;
    std::function<void(const std::string& path)> make; // puts something at the path
    std::uint64_t maxBytes;
    Oversize oversize;
    InputFileStatus status;
    std::string bytes;   // what is read
    std::string problem; // InputFile::problem()
    std::string below = ""; // read this path below the one made, when not empty
};

} // namespace

// A FIFO blocked the reader until a writer came, a device never ended, and a file swapped in after
// a look at its path slipped through: the checks are made on the opened descriptor, and the open
// itself never waits.
TEST(InputFile, ReadsOnlyRegularFilesOfTheSizeTaken)
{
    const auto contents = [](const std::string& text) {
        return [text](const std::string& path) { testsupport::writeFile(path, text); };
    };
    const std::vector<Row> rows = {
        {"a regular file", contents("width=640\n"), 64, Oversize::refuse, InputFileStatus::read, "width=640\n", ""},
        {"an empty file", contents(""), 64, Oversize::refuse, InputFileStatus::read, "", ""},
        {"exactly the limit", contents("12345678"), 8, Oversize::refuse, InputFileStatus::read, "12345678", ""},
        {"one byte over the limit", contents("123456789"), 8, Oversize::refuse, InputFileStatus::tooLarge, "",
         "9 bytes, expected at most 8"},
        {"over the limit, its beginning taken", contents("123456789"), 8, Oversize::takeBeginning,
         InputFileStatus::read, "12345678", ""},
        {"nothing there", [](const std::string&) {}, 64, Oversize::refuse, InputFileStatus::missing, "",
         "cannot be opened"},
        {"a folder", [](const std::string& path) { fs::create_directory(path); }, 64, Oversize::refuse,
         InputFileStatus::notRegular, "", "not a regular file"},
        {"a FIFO without a writer", [](const std::string& path) { mkfifo(path.c_str(), 0600); }, 64, Oversize::refuse,
         InputFileStatus::notRegular, "", "not a regular file"},
        {"an endless device", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }, 64,
         Oversize::takeBeginning, InputFileStatus::notRegular, "", "not a regular file"},
        {"a link to a regular file", [](const std::string& path) {
             testsupport::writeFile(path + ".target", "linked");
             fs::create_symlink(fs::path(path + ".target").filename(), path);
         },
         64, Oversize::refuse, InputFileStatus::read, "linked", ""},
        {"a folder on the way is a file", [](const std::string& path) { testsupport::writeFile(path, "x"); }, 64,
         Oversize::refuse, InputFileStatus::missing, "", "cannot be opened", "/inside"},
    };
    const std::string dir = testing::TempDir() + "quorvel-input-file";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string path = dir + "/file.txt";
        row.make(path);
        const std::string opened = path + row.below;
        const InputFile file = readInputFile(opened, row.maxBytes, row.oversize);
        EXPECT_EQ(file.status, row.status);
        EXPECT_EQ(file.bytes, row.bytes);
        EXPECT_EQ(file.problem(), row.problem);

        // The descriptor for readers that read for themselves passes the same checks.
        InputFile checked;
        const int fd = openInputFile(opened, row.maxBytes, checked);
        if (row.status == InputFileStatus::read && row.oversize == Oversize::refuse) {
            ASSERT_GE(fd, 0);
            std::string read(row.bytes.size() + 1, '\0');
            read.resize(static_cast<std::size_t>(::read(fd, read.data(), read.size())));
            EXPECT_EQ(read, row.bytes);
            close(fd);
        } else {
            EXPECT_EQ(fd, -1);
        }
    }
    fs::remove_all(dir);
}

// Without permission to read, the file is there but unreadable, with the system's words (root
// reads everything, so there is nothing to see then).
TEST(InputFile, UnreadableFileSaysWhy)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may read any file";
    const std::string path = testing::TempDir() + "quorvel-unreadable.txt";
    testsupport::writeFile(path, "secret");
    chmod(path.c_str(), 0);
    const InputFile file = readInputFile(path, 64);
    EXPECT_EQ(file.status, InputFileStatus::unreadable);
    EXPECT_EQ(file.problem(), "cannot be read: Permission denied");
    std::remove(path.c_str());
}
