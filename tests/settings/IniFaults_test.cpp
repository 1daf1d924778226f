// INI files under faults: writers killed halfway, a disk that fills up, names and values that
// once made a write tear the file's lines, and huge lines.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "settings/IniFile.h"
#include "tests/support/FolderNames.h"
#include "tests/support/ScopedCodePage.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::NamesIn;
using testing_support::ReadAll;
using testing_support::ScopedCodePage;
using testing_support::TempDir;

// Under Shift-JIS a name that ends in a lead byte took the "]" or "=" after it along, and the
// key written could never be read again.
TEST(IniFaults, NamesEndingInHalfACharacterAreRefused) {
  ScopedCodePage shiftJis(platform::kCodePageShiftJis);
  TempDir dir;
  const std::string original = "[A]\r\nk=1\r\n";
  const std::string path = dir.Write("half.ini", original);
  const std::vector<std::pair<std::string, std::string>> names = {
      {"\x8a", "k"}, {"A", "k\x81"}, {"A\x83\x41\x81 ", "k"}, {"A", "\x81\t"}};
  for (const auto& [section, key] : names) {
    SCOPED_TRACE(section + "|" + key);
    EXPECT_THROW(TIniFile(path).WriteString(section, key, "v"), EIniFileException);
    EXPECT_EQ(ReadAll(path), original);
  }
  // A whole double-byte character at the end is fine, even one whose second byte is "]".
  TIniFile ini(path);
  ini.WriteString("\x83\x5d", "\x83\x41", "v");
  EXPECT_EQ(ini.ReadString("\x83\x5d", "\x83\x41", ""), "v");
  EXPECT_EQ(ini.ReadString("A", "k", ""), "1");
}

// A run of UTF-8 continuation bytes is no character: the cut at 2047 bytes used to step back
// through all of it and give an empty value.
TEST(IniFaults, LongValueOfStrayContinuationBytesIsCutNotDropped) {
  ScopedCodePage utf8(platform::kCodePageUtf8);
  TempDir dir;
  const std::string value(3000, '\x80');
  TIniFile ini(dir.File("stray.ini"));
  ini.WriteString("A", "k", value);
  EXPECT_EQ(ini.ReadString("A", "k", ""), value.substr(0, 2047));
}

// Files with mixed line breaks: a break added next to an existing lone CR or LF must not join
// with it, or an empty line of the file disappears.
TEST(IniFaults, AddedLinesDoNotJoinTheFilesOwnBreaks) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      // The first break is LF; the file ends with a lone CR.
      {"NewSectionAfterFinalCr", "a\nb\r", "a\nb\r\r\n[S]\nk=v\n"},
      // The first break is a lone CR; the section's header is followed by an LF line.
      {"NewKeyBeforeAnLfLine", "\r[S]\n\n;c\n", "\r[S]\nk=v\r\n\n;c\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write(std::string(c.name) + ".ini", c.before);
    TIniFile(path).WriteString("S", "k", "v");
    EXPECT_EQ(ReadAll(path), c.after);
  }
}

// Keys that the writer below never touches.
const char kOtherLines[] = "; settings\r\n[APP]\r\nCURSORPOS=2\r\nREFRESH=7\r\n";

void CheckIntact(const std::string& path, const std::vector<std::string>& allowed) {
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadInteger("APP", "CURSORPOS", -1), 2);
  EXPECT_EQ(ini.ReadInteger("APP", "REFRESH", -1), 7);
  const std::string value = ini.ReadString("HISTORY", "LIST", "<missing>");
  EXPECT_NE(std::find(allowed.begin(), allowed.end(), value), allowed.end()) << value.substr(0, 40);
  EXPECT_EQ(ReadAll(path).rfind(kOtherLines, 0), 0u);
}

// A writer killed in the middle of writing the new file leaves the old one whole. The writer
// runs with a file size limit below the new file's size, so the system kills it (SIGXFSZ) in
// the middle of that write, every time.
TEST(IniFaults, WriterKilledInTheMiddleOfAWriteLeavesTheOldFile) {
  TempDir dir;
  const std::string path = dir.Write("Vemtra.ini", kOtherLines);
  const std::vector<std::string> values = {std::string(2000, 'a'), std::string(2000, 'b')};
  TIniFile(path).WriteString("HISTORY", "LIST", values[0]);
  const std::string before = ReadAll(path);

  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const rlimit limit{1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    TIniFile(path).WriteString("HISTORY", "LIST", values[1]);
    ::_exit(0);  // not reached: the write passes the limit
  }
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was not stopped by the limit";
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);

  EXPECT_EQ(ReadAll(path), before);
  CheckIntact(path, {values[0]});
  // The temporary file it was writing stays beside the INI file, cut at the limit.
  std::vector<std::string> leftovers;
  for (const std::string& name : NamesIn(dir.Path())) {
    if (name != "Vemtra.ini") leftovers.push_back(name);
  }
  ASSERT_EQ(leftovers.size(), 1u);
  EXPECT_EQ(leftovers[0].rfind(".Vemtra.ini-", 0), 0u) << leftovers[0];
  EXPECT_EQ(std::filesystem::file_size(dir.File(leftovers[0])), 1024u);
}

// A file system that fills up while the new file is written: the write error, and the old
// file stays. Needs a small tmpfs; the write that a file size limit cuts short is tested with
// the other INI writes.
TEST(IniFaults, FullDiskLeavesTheOldFileAndRaisesTheWriteError) {
  TempDir dir;
  const std::string mountPoint = dir.File("small");
  std::filesystem::create_directory(mountPoint);
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "no small tmpfs can be mounted here (errno " << errno << ")";
  }
  struct Unmount {
    std::string point;
    ~Unmount() { ::umount2(point.c_str(), MNT_DETACH); }
  } unmount{mountPoint};

  const std::string path = mountPoint + "/Vemtra.ini";
  { std::ofstream(path, std::ios::binary) << kOtherLines << "[HISTORY]\r\nLIST=old\r\n"; }
  const std::string before = ReadAll(path);
  {
    // Fills what is left, leaving less room than the new file needs.
    std::ofstream filler(mountPoint + "/filler", std::ios::binary);
    const std::string block(1024, 'f');
    while (filler.write(block.data(), block.size())) {
    }
  }
  try {
    TIniFile(path).WriteString("HISTORY", "LIST", std::string(2000, 'n'));
    ADD_FAILURE() << "no error";
  } catch (const EIniFileException& error) {
    EXPECT_EQ(error.Message(), path + platform::Utf8ToAnsi(" に書き込めません"));
  }
  EXPECT_EQ(ReadAll(path), before);
  const auto names = NamesIn(mountPoint);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Vemtra.ini"), 1);
  EXPECT_EQ(names.size(), 2u);  // the INI file and the filler, no temporary file
}

// A pipe under the INI file's name is no settings file: reads give the default at once
// instead of waiting for a writer to the pipe, and writes are refused. The read runs in a child
// that an alarm ends should it block.
TEST(IniFaults, PipeInPlaceOfTheFileReadsAsMissing) {
  TempDir dir;
  const std::string fifo = dir.File("Vemtra.ini");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);

  const pid_t reader = ::fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    ::alarm(30);
    TIniFile ini(fifo);
    const bool defaults = ini.ReadString("APP", "X", "default") == "default" &&
                          ini.ReadInteger("APP", "REFRESH", 5) == 5;
    ::_exit(defaults ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(reader, &status, 0), reader);
  EXPECT_TRUE(WIFEXITED(status)) << "the read blocked";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_THROW(TIniFile(fifo).WriteString("APP", "X", "1"), EIniFileException);
}

// A 10 MB line: read, cut at 2047 bytes, and written around without harm.
TEST(IniFaults, TenMegabyteLineIsReadCutAndKept) {
  TempDir dir;
  const std::string huge(10 * 1024 * 1024, 'x');
  const std::string path = dir.Write("huge.ini", "[A]\r\nbig=" + huge + "\r\nk=1\r\n");
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("A", "big", ""), huge.substr(0, 2047));
  EXPECT_EQ(ini.ReadInteger("A", "k", 0), 1);
  EXPECT_EQ(ini.ReadInteger("A", "big", -5), -5);
  ini.WriteString("A", "k", "2");
  EXPECT_EQ(ReadAll(path), "[A]\r\nbig=" + huge + "\r\nk=2\r\n");
}

}  // namespace
