#include "platform/safe_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using Folder = corvantis_test::TempFolder;

TEST(SafeFile, ReplacesTheOldFileWithEveryByte)
{
    Folder dir;
    const fs::path target = dir.path() / "out.bin";
    std::ofstream(target, std::ios::binary) << "old contents that are longer";
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    ASSERT_TRUE(platform::write_file_safely(target, bytes));
    EXPECT_EQ(read_file(target), bytes);
    EXPECT_EQ(dir.names().size(), 1u);   // no temporary file left beside it
}

// A disk that fills up during the write: the old file stays whole, the failure
// is reported and the temporary file is gone.
TEST(SafeFile, FailedWriteKeepsTheOldFileAndReports)
{
    Folder dir;
    const fs::path target = dir.path() / "prog.asm";
    std::ofstream(target, std::ios::binary) << "old";
    bool written = true;
    {
        const corvantis_test::FileSizeLimit limit(16);
        written = platform::write_file_safely(target, std::string(4096, 'x'));
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(dir.names().size(), 1u);
}

// A private file stays private when it is replaced.
TEST(SafeFile, ReplacedFileKeepsItsMode)
{
    Folder dir;
    const fs::path target = dir.path() / "secret.asm";
    std::ofstream(target, std::ios::binary) << "old";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(platform::write_file_safely(target, "new"));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(read_file(target), "new");
}

TEST(SafeFile, MissingFolderIsReported)
{
    Folder dir;
    EXPECT_FALSE(platform::write_file_safely(dir.path() / "no such folder" / "x.hex", "data"));
    EXPECT_EQ(dir.names().size(), 0u);
}

// A link keeps pointing at the file, which gets the new contents.
TEST(SafeFile, WritesThroughALink)
{
    Folder dir;
    const fs::path real = dir.path() / "real.bas";
    const fs::path link = dir.path() / "link.bas";
    std::ofstream(real, std::ios::binary) << "old";
    fs::create_symlink(real, link);
    ASSERT_TRUE(platform::write_file_safely(link, "new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_file(real), "new");
}

}   // namespace
