/*
 * Checks replacing a file's content in one step, so that others see the old file or the new one
 * and no mixture. Each test prepares a folder, calls ReplaceFileAtomically, then looks at the
 * content, the mode and owner, and the names left in the folder, where a forgotten temporary file
 * would show. Cases that depend on permissions or resource limits run in a child process, so the
 * test process keeps its own user and limits.
 */
#include "platform/FileReplacement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/FolderNames.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::NamesIn;
using testing_support::ReadAll;
using testing_support::TempDir;

struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info;
}

TEST(ReplaceFileAtomically, ReplacesTheFileKeepingItsModeAndOwner) {
  TempDir dir;
  const std::string path = dir.Write("settings.ini", "old content");
  // 0604 is a mode that the usual umasks do not produce, so finding it afterwards means it was
  // carried over.
  ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
  const testing_support::OrdinaryUser user = testing_support::OrdinaryUserIds();
  ASSERT_EQ(::chown(path.c_str(), user.uid, user.gid), 0);  // another user's file when root
  // A reader that opened the old file goes on reading it whole: the new one is another file.
  const int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);

  ASSERT_TRUE(platform::ReplaceFileAtomically(path, "new"));

  EXPECT_EQ(ReadAll(path), "new");
  const struct stat after = StatOf(path);
  // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
  EXPECT_EQ(after.st_mode & 07777, 0604u);
  EXPECT_EQ(after.st_uid, user.uid);
  EXPECT_EQ(after.st_gid, user.gid);
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"settings.ini"});
  char old[32] = {};
  // The old file lives on through the open descriptor though its name now leads to the new one.
  // Its 11 bytes leave the zeroed buffer terminated for the string comparison.
  EXPECT_EQ(::pread(reader, old, sizeof old, 0), 11);
  EXPECT_STREQ(old, "old content");
  ::close(reader);
}

TEST(ReplaceFileAtomically, ANewFileGetsTheUsualModeLessTheUmask) {
  const struct {
    mode_t umask;
    // The mode is 0666 without the umask's bits: 0666 less 027 gives 0640.
    mode_t mode;
  } cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {0, 0666}};
  TempDir dir;
  for (const auto& c : cases) {
    // A name for each case, so that the file is new each time; the number is decimal, as in
    // "new-18" for 022.
    const std::string path = dir.File("new-" + std::to_string(c.umask));
    // The umask belongs to the whole process. It is put back before the assertion, which may leave
    // the test early.
    const mode_t previous = ::umask(c.umask);
    const bool replaced = platform::ReplaceFileAtomically(path, "x");
    ::umask(previous);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(StatOf(path).st_mode & 07777, c.mode) << "umask " << c.umask;
  }
}

TEST(ReplaceFileAtomically, FollowsSymbolicLinksToTheFileTheyName) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("real"));
  const std::string target = dir.Write("real/target", "old");
  // A chain: an absolute link to a relative one, which is relative to its own folder.
  ASSERT_EQ(::symlink("real/target", dir.File("relative").c_str()), 0);
  ASSERT_EQ(::symlink(dir.File("relative").c_str(), dir.File("absolute").c_str()), 0);
  // This link names a file that does not exist yet in a folder that does; replacing through it
  // must create that file.
  ASSERT_EQ(::symlink("real/created", dir.File("dangling").c_str()), 0);

  ASSERT_TRUE(platform::ReplaceFileAtomically(dir.File("absolute"), "through two links"));
  ASSERT_TRUE(platform::ReplaceFileAtomically(dir.File("dangling"), "created"));

  EXPECT_EQ(ReadAll(target), "through two links");
  EXPECT_EQ(ReadAll(dir.File("real/created")), "created");
  // Renaming over the link itself would have left a regular file in its place.
  for (const char* link : {"relative", "absolute", "dangling"})
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File(link))) << link;
  // The target's folder is checked too, since a temporary file could have been left there.
  EXPECT_EQ(NamesIn(dir.File("real")), (std::vector<std::string>{"created", "target"}));
}

TEST(ReplaceFileAtomically, RefusesWhatIsNoRegularFileOrCannotBeReached) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("folder"));
  dir.Write("folder/inside", "x");
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0644), 0);
  // A link to itself cannot be resolved and gives ELOOP.
  ASSERT_EQ(::symlink("loop", dir.File("loop").c_str()), 0);
  const std::string plain = dir.Write("plain", "x");
  // The last two have no folder to hold the file: one goes through a regular file, the other
  // through a missing folder.
  for (const std::string& path : {dir.File("folder"), dir.File("pipe"), dir.File("loop"),
                                  plain + "/file", dir.File("no folder/file")}) {
    EXPECT_FALSE(platform::ReplaceFileAtomically(path, "new")) << path;
  }
  // A refusal must neither remove what was there nor leave anything new.
  EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"folder", "loop", "pipe", "plain"}));
  EXPECT_EQ(NamesIn(dir.File("folder")), std::vector<std::string>{"inside"});
  EXPECT_EQ(ReadAll(plain), "x");
}

// The folder alone would allow a read-only file to be replaced, and the file alone a file in a
// read-only folder; both stay as they are. A writable file beside the first and one in a
// writable folder are replaced by the same user, so the refusals come from the modes under test.
TEST(ReplaceFileAtomically, RefusesAFileTheUserMayNotWrite) {
  TempDir dir;
  // The child may be another user, who needs write permission here for the modes below to decide
  // the result.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
  const std::string readOnlyFile = dir.Write("read-only", "old");
  ASSERT_EQ(::chmod(readOnlyFile.c_str(), 0444), 0);
  const std::string writableFile = dir.Write("writable", "old");
  ASSERT_EQ(::chmod(writableFile.c_str(), 0666), 0);
  std::filesystem::create_directory(dir.File("locked"));
  const std::string inLockedFolder = dir.Write("locked/file", "old");
  ASSERT_EQ(::chmod(inLockedFolder.c_str(), 0666), 0);
  // Locked after the file is written, as an ordinary user could not create it in there afterwards.
  ASSERT_EQ(::chmod(dir.File("locked").c_str(), 0555), 0);
  std::filesystem::create_directory(dir.File("open"));
  const std::string inOpenFolder = dir.Write("open/file", "old");
  ASSERT_EQ(::chmod(inOpenFolder.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(dir.File("open").c_str(), 0777), 0);

  const std::string results = testing_support::InOrdinaryUserChild([&] {
    std::string found;
    for (const std::string& path : {readOnlyFile, writableFile, inLockedFolder, inOpenFolder})
      found += platform::ReplaceFileAtomically(path, "new") ? "replaced " : "refused ";
    return found;
  });

  // The words follow the order of the paths in the loop: each refused case is paired with a
  // replaced one.
  EXPECT_EQ(results, "refused replaced refused replaced ");
  EXPECT_EQ(ReadAll(readOnlyFile), "old");
  EXPECT_EQ(ReadAll(writableFile), "new");
  EXPECT_EQ(ReadAll(inLockedFolder), "old");
  EXPECT_EQ(ReadAll(inOpenFolder), "new");
  EXPECT_EQ(NamesIn(dir.Path()),
            (std::vector<std::string>{"locked", "open", "read-only", "writable"}));
  EXPECT_EQ(NamesIn(dir.File("locked")), std::vector<std::string>{"file"});
  EXPECT_EQ(NamesIn(dir.File("open")), std::vector<std::string>{"file"});
}

// A file size limit makes the write fail halfway, for any user.
TEST(ReplaceFileAtomically, AWriteThatFailsHalfwayLeavesTheOldFileAndNoTemporaryFile) {
  TempDir dir;
  const std::string path = dir.Write("file", "old");
  // The limit is set in a child because a lowered hard limit cannot be raised again by an ordinary
  // user.
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Of the 64 KiB to write, 4096 bytes fit. With SIGXFSZ ignored the next write fails with
    // EFBIG, where the signal would otherwise kill the child.
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(platform::ReplaceFileAtomically(path, std::string(64 * 1024, 'n')) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  // Death by a signal would leave no exit code to judge; the child exits with 1 if the replacement
  // claims success.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the replacement reported success";
  EXPECT_EQ(ReadAll(path), "old");
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"file"});
}

}  // namespace
