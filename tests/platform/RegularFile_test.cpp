/*
 * Checks ReadRegularFile, which answers with a status and the file's bytes. Each test builds its
 * files in a fresh temporary folder and compares both: kRead for a regular file, kMissing for a
 * path that leads to no regular file, kUnreadable for one that is refused or cannot be resolved.
 * Permission cases run in a child process as an ordinary user, because the superuser passes over
 * file modes.
 */
#include "platform/RegularFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace {

using Status = platform::RegularFileContent::Status;
using testing_support::TempDir;

TEST(ReadRegularFile, ReadsEveryByteThroughLinksToo) {
  std::string allBytes;
  for (int round = 0; round < 200; ++round) {
    // XOR with the round reorders the 256 byte values differently each time (round 0 starts 0, 1,
    // 2; round 1 starts 1, 0, 3), so a block lost, repeated or swapped in these 51,200 bytes
    // changes the result.
    for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b ^ round);
  }
  TempDir dir;
  // The explicit length 5 keeps the bytes after the NUL. The big content must stay last: the link
  // below reads what the final pass left in "file".
  for (const std::string& content : {std::string(), std::string("a\0b\r\n", 5), allBytes}) {
    const std::string path = dir.Write("file", content);
    const platform::RegularFileContent read = platform::ReadRegularFile(path);
    EXPECT_EQ(read.status, Status::kRead);
    EXPECT_EQ(read.bytes, content) << content.size() << " bytes";
  }
  ASSERT_EQ(::symlink("file", dir.File("link").c_str()), 0);
  EXPECT_EQ(platform::ReadRegularFile(dir.File("link")).bytes, allBytes);
}

// A pipe would hold the reader until a writer came, a device might never end.
TEST(ReadRegularFile, AnythingButARegularFileReadsAsMissing) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0644), 0);
  ASSERT_EQ(::mkdir(dir.File("folder").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("nowhere", dir.File("dangling").c_str()), 0);
  for (const std::string& path : {dir.File("absent"), dir.File("dangling"), dir.File("folder"),
                                  dir.File("pipe"), std::string("/dev/zero")}) {
    const platform::RegularFileContent read = platform::ReadRegularFile(path);
    EXPECT_EQ(read.status, Status::kMissing) << path;
    EXPECT_EQ(read.bytes, "") << path;
  }
}

// Four ways to fail that differ from plain absence must give kUnreadable; two readable files serve
// as controls.
TEST(ReadRegularFile, AFileThatIsThereButCannotBeReadIsUnreadable) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);  // the ordinary user reaches into it
  const std::string writeOnly = dir.Write("write-only", "secret");
  ASSERT_EQ(::chmod(writeOnly.c_str(), 0222), 0);
  ASSERT_EQ(::mkdir(dir.File("closed").c_str(), 0755), 0);
  const std::string behindClosedFolder = dir.Write("closed/file", "x");
  // Closed only after the file inside was written. Without search permission the user cannot reach
  // the file at all.
  ASSERT_EQ(::chmod(dir.File("closed").c_str(), 0), 0);
  // A link to itself never resolves, so opening it fails with ELOOP.
  ASSERT_EQ(::symlink("loop", dir.File("loop").c_str()), 0);
  // Uses a regular file as if it were a folder, which fails with ENOTDIR.
  const std::string throughAFile = dir.Write("plain", "x") + "/file";
  // The same user reads a readable file beside them, and one in an open folder: the refusals
  // come from the modes under test, not from the way there.
  const std::string readable = dir.Write("readable", "beside");
  ASSERT_EQ(::chmod(readable.c_str(), 0644), 0);
  ASSERT_EQ(::mkdir(dir.File("open").c_str(), 0755), 0);
  const std::string inOpenFolder = dir.Write("open/file", "inside");
  ASSERT_EQ(::chmod(inOpenFolder.c_str(), 0644), 0);

  // The child hands back one string, so the results of all six paths are compared here in the
  // parent. Bytes are added to a status only when there are any.
  const std::string statuses = testing_support::InOrdinaryUserChild([&] {
    std::string found;
    for (const std::string& path :
         {writeOnly, behindClosedFolder, dir.File("loop"), throughAFile, readable, inOpenFolder}) {
      const platform::RegularFileContent read = platform::ReadRegularFile(path);
      found += read.status == Status::kUnreadable ? "unreadable"
               : read.status == Status::kRead     ? "read"
                                                  : "other";
      found += read.bytes.empty() ? " " : " " + read.bytes + " ";
    }
    return found;
  });
  EXPECT_EQ(statuses, "unreadable unreadable unreadable unreadable read beside read inside ");
}

}  // namespace
