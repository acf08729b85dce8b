/*
 * Checks the file helpers against real entries in temporary folders: regular files, links, FIFOs,
 * folders and a device. Each test builds the entries it needs, calls one helper and then looks at
 * the folder again, because a refused call must leave what was there unchanged. Directory entry
 * counts show that no temporary or probe file stays behind. The lock test relies on scopes, since
 * a lock is given up when its object is destroyed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fake_shell.h"
#include "platform/files.h"

namespace {
namespace fs = std::filesystem;
using namespace zuvra::platform;

TEST(ReadSmallFile, OnlyARegularFileWithinTheCap) {
  fake::TempDir tmp;
  const auto f = tmp.path / "f";
  fake::write(f, "12345");
  // The cap is inclusive and nothing is cut short: five bytes pass a cap of 5, while a cap of 4
  // gives no value instead of "1234". An empty file gives an empty string, which callers can tell
  // apart from no value.
  EXPECT_EQ(read_small_file(f, 5), "12345");
  EXPECT_EQ(read_small_file(f, 4), std::nullopt);
  fake::write(tmp.path / "empty", "");
  EXPECT_EQ(read_small_file(tmp.path / "empty", 4), "");
  EXPECT_EQ(read_small_file(tmp.path / "missing", 4), std::nullopt);
  EXPECT_EQ(read_small_file(tmp.path, 4096), std::nullopt) << "a folder";
  ASSERT_EQ(mkfifo((tmp.path / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(read_small_file(tmp.path / "fifo", 4096), std::nullopt) << "a FIFO neither hangs nor counts";
  EXPECT_EQ(read_small_file("/dev/zero", 4096), std::nullopt) << "a device";
  fs::create_symlink(f, tmp.path / "link");
  EXPECT_EQ(read_small_file(tmp.path / "link", 5), "12345") << "a link to a file is the file";
}

TEST(WriteNewFile, TakesTheNextFreeNameAndLeavesNoTemporaryFile) {
  fake::TempDir tmp;
  EXPECT_EQ(write_new_file(tmp.path, "a", ".png", "one"), tmp.path / "a.png");
  EXPECT_EQ(write_new_file(tmp.path, "a", ".png", "two"), tmp.path / "a-2.png");
  fs::create_symlink(tmp.path / "nowhere", tmp.path / "a-3.png");  // even a dangling link is kept
  EXPECT_EQ(write_new_file(tmp.path, "a", ".png", ""), tmp.path / "a-4.png");
  EXPECT_EQ(fake::read(tmp.path / "a.png"), "one");
  EXPECT_EQ(fake::read(tmp.path / "a-2.png"), "two");
  EXPECT_TRUE(fs::is_symlink(tmp.path / "a-3.png"));
  // The four entries are a.png, a-2.png, the link a-3.png and a-4.png; a leftover temporary file
  // would make five.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path), {}), 4);
  EXPECT_EQ(write_new_file(tmp.path / "missing", "a", ".png", "x"), std::nullopt);
  struct stat st;
  ASSERT_EQ(stat((tmp.path / "a.png").c_str(), &st), 0);
  // 0044 is the read bit for group and others, and one of them is enough. A umask of 022 leaves
  // both set, while 077 would clear both and fail this line.
  EXPECT_NE(st.st_mode & 0044, 0u) << "a picture others may view, as any new file under the umask";
}

TEST(ReplaceFile, ARegularFileOrNoneIsReplacedWholeAndAnythingElseIsLeftAlone) {
  fake::TempDir tmp, outside;
  const auto f = tmp.path / "pencere.txt";
  EXPECT_TRUE(replace_file(tmp.path, "pencere.txt", "one\n")) << "a new file";
  EXPECT_TRUE(replace_file(tmp.path, "pencere.txt", "two\n"));
  EXPECT_EQ(fake::read(f), "two\n");
  {
    // The new text is six bytes, so a limit of three stops the write midway. The inner scope lifts
    // the limit before the file is read back.
    fake::FileSizeLimit full(3);  // a full disk part way through
    EXPECT_FALSE(replace_file(tmp.path, "pencere.txt", "three\n"));
  }
  EXPECT_EQ(fake::read(f), "two\n") << "the old file stays whole";

  fake::write(outside.path / "theirs", "theirs");
  fs::create_symlink(outside.path / "theirs", tmp.path / "link");
  fs::create_symlink(outside.path / "nowhere", tmp.path / "dangling");
  ASSERT_EQ(mkfifo((tmp.path / "fifo").c_str(), 0600), 0);
  fs::create_directories(tmp.path / "folder");
  for (const char* name : {"link", "dangling", "fifo", "folder"})
    EXPECT_FALSE(replace_file(tmp.path, name, "x")) << name;
  EXPECT_EQ(fake::read(outside.path / "theirs"), "theirs") << "no write through a link out of the folder";
  EXPECT_FALSE(fs::exists(outside.path / "nowhere"));
  EXPECT_TRUE(fs::is_symlink(tmp.path / "link"));
  EXPECT_TRUE(fs::is_symlink(tmp.path / "dangling"));
  EXPECT_TRUE(fs::is_fifo(tmp.path / "fifo"));
  EXPECT_TRUE(fs::is_empty(tmp.path / "folder"));
  EXPECT_FALSE(replace_file(tmp.path / "missing", "pencere.txt", "x")) << "no folder";
  // The five are pencere.txt, link, dangling, fifo and folder, so neither the failed write nor the
  // refused names added an entry.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path), {}), 5) << "no temporary file left";
}

TEST(UnwritableReason, ANameThatCannotBeAFolder) {
  fake::TempDir tmp;
  EXPECT_EQ(unwritable_reason(tmp.path / "new" / "deep"), std::nullopt);
  EXPECT_TRUE(fs::is_directory(tmp.path / "new" / "deep"));
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path / "new" / "deep"), {}), 0) << "the probe is removed";
  fake::write(tmp.path / "file", "x");
  EXPECT_TRUE(unwritable_reason(tmp.path / "file"));
  EXPECT_TRUE(unwritable_reason(tmp.path / "file" / "below"));
}

TEST(FileLock, OneHolderAtATimeAndReleasedWhenItGoes) {
  fake::TempDir tmp;
  const auto f = tmp.path / "kilit";
  {
    FileLock first(f);
    EXPECT_EQ(first.state(), FileLock::State::Held);
    FileLock second(f);  // a lock on its own open file, like another process
    EXPECT_EQ(second.state(), FileLock::State::Taken);
  }
  FileLock again(f);
  EXPECT_EQ(again.state(), FileLock::State::Held);
  fake::write(tmp.path / "file", "x");
  EXPECT_EQ(FileLock(tmp.path / "file" / "kilit").state(), FileLock::State::Failed);
}

}  // namespace
