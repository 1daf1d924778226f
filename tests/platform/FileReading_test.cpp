/*
 * Exercises whole-file reading against real files in temporary folders: the bytes returned, reuse
 * of a caller's buffer, the text of open errors, and the locks that keep readers and writers
 * apart. Failure cases go through one helper that turns the thrown error into its message, which
 * is compared with a text built from the path and the system's reason. Permission and lock checks
 * use child processes, because the outcome depends on which user or process asks.
 */
#include "platform/FileReading.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LockHolder.h"
#include "tests/support/ScopedCodePage.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::TempDir;

// A read that succeeds is recorded as a failure without ending the test, and the empty string
// returned then fails the caller's comparison too. Exceptions of other types pass through.
std::string OpenErrorMessage(const std::string& path) {
  try {
    platform::ReadFileShared(path);
  } catch (const EFOpenError& error) {
    return error.Message();
  }
  ADD_FAILURE() << "no EFOpenError for " << path;
  return {};
}

// Gives UTF-8, so a message made under Shift-JIS must be converted before it is compared with
// this.
std::string Expected(const std::string& path, const std::string& reason) {
  return "ファイル \"" + path + "\". " + reason + " は開けません";
}

TEST(FileReading, ReadsEveryByteOfTheFile) {
  std::mt19937 random(7);
  std::string large(3 * 1024 * 1024 + 17, '\0');
  for (char& c : large) c = static_cast<char>(random());
  std::string allBytes;
  for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);

  TempDir dir;
  // Carried through all the contents without being cleared, so a short file read after a 3 MiB one
  // would show any stale tail.
  std::string reused = "left over from before";
  // 40 bytes may end before the boundary the first read goes to, or reach past it.
  for (const std::string& content :
       {std::string(), std::string("a\r\nb\nc\rd"), std::string("\0\0x\0", 4), large, allBytes,
        large.substr(5, 40), large}) {
    const std::string path = dir.Write("log.bin", content);
    EXPECT_EQ(platform::ReadFileShared(path), content) << content.size() << " bytes";
    platform::ReadFileShared(path, reused);
    EXPECT_EQ(reused, content) << content.size() << " bytes into a used buffer";
  }
}

TEST(FileReading, BufferHandedInKeepsItsMemory) {
  TempDir dir;
  const std::string small = dir.Write("small.log", "line\n");
  const std::string big = dir.Write("big.log", std::string(1 << 20, 'x'));
  std::string buffer;
  platform::ReadFileShared(big, buffer);
  // Comparing this address after each later read shows whether the buffer was reallocated.
  const char* const memory = buffer.data();
  platform::ReadFileShared(small, buffer);
  EXPECT_EQ(buffer, "line\n");
  EXPECT_EQ(buffer.data(), memory);
  platform::ReadFileShared(big, buffer);
  EXPECT_EQ(buffer.data(), memory);
  EXPECT_EQ(buffer, std::string(1 << 20, 'x'));
}

TEST(FileReading, MissingFileAndDirectoryFailWithTheOpenError) {
  TempDir dir;
  const std::string missing = dir.File("absent.log");
  EXPECT_EQ(OpenErrorMessage(missing), Expected(missing, std::strerror(ENOENT)));
  EXPECT_EQ(OpenErrorMessage(dir.Path()), Expected(dir.Path(), std::strerror(EISDIR)));
}

// As an ordinary user: root reads any file. A readable file beside it reads, so the refusal
// comes from the file's mode and not from the folder.
TEST(FileReading, UnreadableFileFailsWithTheOpenError) {
  TempDir dir;
  // Other users need search permission on the folder, or even the readable file would be refused.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  const std::string path = dir.Write("secret.log", "x");
  ASSERT_EQ(chmod(path.c_str(), 0200), 0);
  const std::string readable = dir.Write("open.log", "readable");
  ASSERT_EQ(chmod(readable.c_str(), 0644), 0);
  const std::string outcome = testing_support::InOrdinaryUserChild(
      [&] { return platform::ReadFileShared(readable) + " | " + OpenErrorMessage(path); });
  EXPECT_EQ(outcome, "readable | " + Expected(path, std::strerror(EACCES)));
}

TEST(FileReading, MessageIsInTheActiveCodePage) {
  testing_support::ScopedCodePage sjis(platform::kCodePageShiftJis);
  TempDir dir;
  const std::string missing = dir.File("absent.log");
  const std::string message = OpenErrorMessage(missing);
  // Four double-byte characters, a space and a quote make the 10 bytes.
  EXPECT_EQ(message.substr(0, 10), "\x83\x74\x83\x40\x83\x43\x83\x8B \"");
  EXPECT_EQ(platform::AnsiToUtf8(message), Expected(missing, std::strerror(ENOENT)));
}

TEST(FileReading, ReadsTheSizeFoundAtOpening) {
  TempDir dir;
  const std::string path = dir.Write("log.txt", "0123456789");
  {
    platform::SharedReadFile file(path);
    // The size at opening was 10, so reading must accept an early end after 4 bytes.
    ASSERT_EQ(truncate(path.c_str(), 4), 0);
    EXPECT_EQ(file.ReadAll(), "0123");  // shrank while open: what is left
  }
  {
    platform::SharedReadFile file(path);
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    // The file now holds 9 bytes, but it was opened at 4.
    ASSERT_EQ(write(fd, "grown", 5), 5);
    close(fd);
    EXPECT_EQ(file.ReadAll(), "0123");  // grew while open: only the size at opening
  }
}

// A plain read-only open of a FIFO waits for a writer; none exists here, so a blocking open would
// hang the test.
TEST(FileReading, FifoDoesNotBlock) {
  TempDir dir;
  const std::string path = dir.File("pipe");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(platform::ReadFileShared(path), "");
}

// Asks for a write lock from a child process; true when it was refused.
bool WriteLockRefusedInChild(const std::string& path, int command) {
  // A process never conflicts with its own F_SETLK locks, so another process has to ask.
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(path.c_str(), O_RDWR);
    if (fd < 0) _exit(2);
    // Zeroed start and length cover the whole file, and F_OFD_SETLK requires a zero l_pid.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, command, &lock) == 0) _exit(0);
    // Exit codes: 0 granted, 1 refused, 2 open failed, 3 any other lock error. _exit keeps the
    // child from running the parent's exit handlers or flushing its copied output buffers.
    _exit(errno == EAGAIN || errno == EACCES ? 1 : 3);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 2) << "child could not open " << path;
  EXPECT_NE(WEXITSTATUS(status), 3) << "child's lock failed for another reason";
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST(FileReading, WriterHoldingAWriteLockMakesTheOpenFail) {
  TempDir dir;
  const std::string path = dir.Write("busy.log", "being written");
  // F_SETLK locks belong to the process, F_OFD_SETLK locks to the open file description; a reader
  // has to notice a writer using either kind.
  for (const int command : {F_SETLK, F_OFD_SETLK}) {
    testing_support::LockHolder writer(path, command);
    ASSERT_TRUE(writer.Locked());
    const std::string message = OpenErrorMessage(path);
    EXPECT_EQ(message.rfind("ファイル \"" + path + "\". ", 0), 0u) << message;
    EXPECT_NE(message.find("ロック"), std::string::npos) << message;
    writer.Release();
    EXPECT_EQ(platform::ReadFileShared(path), "being written");
  }
}

TEST(FileReading, WriterIsRefusedWhileTheFileIsRead) {
  TempDir dir;
  const std::string path = dir.Write("log.txt", "content");
  {
    platform::SharedReadFile reading(path);
    // Without a lock held here, the refusals expected below would prove nothing.
    ASSERT_TRUE(reading.Locked());
    EXPECT_TRUE(WriteLockRefusedInChild(path, F_SETLK));
    EXPECT_TRUE(WriteLockRefusedInChild(path, F_OFD_SETLK));
    // Other readers share the file meanwhile.
    EXPECT_EQ(platform::ReadFileShared(path), "content");
    EXPECT_EQ(reading.ReadAll(), "content");
  }
  EXPECT_FALSE(WriteLockRefusedInChild(path, F_SETLK));  // closing released the lock
}

}  // namespace
