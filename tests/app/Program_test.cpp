// The program itself, started as a child process: its answers without a display, a file given
// at start, and where an installed copy keeps its recent-file list.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/Waiting.h"

namespace {

using testing_support::ChildProcess;
using testing_support::ReadAll;
using testing_support::WaitUntil;

// Gives each test its own folders and prepares the arguments, environment and output folder of the
// child programs it starts. The environment lists are built from nothing, so a variable is in them
// only if a method here puts it there.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Search permission for others lets a child running as the ordinary user reach the folders
    // below.
    ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);
    const auto user = testing_support::OrdinaryUserIds();
    // Owned by the ordinary user so that such a child can write in them; the folder of an
    // installed copy is left out and made by its own test.
    for (const char* own : {"out", "state", "home", "portable", "logs"}) {
      ASSERT_EQ(mkdir(dir_.File(own).c_str(), 0755), 0);
      ASSERT_EQ(chown(dir_.File(own).c_str(), user.uid, user.gid), 0);
    }
  }

  // A copy of the program in a folder of the test's own, so that its history file is too.
  std::string CopyProgram(const std::string& folder) {
    const std::string copy = dir_.File(folder + "/vemtra");
    // Throws when the folder is missing or already holds a copy, so the folder must exist first
    // and takes one copy per test.
    std::filesystem::copy_file(VEMTRA_EXECUTABLE, copy);
    chmod(copy.c_str(), 0755);
    return copy;
  }

  std::string Log(const std::string& name) {
    const std::string path = dir_.Write("logs/" + name, "first\nlast\n");
    chmod(path.c_str(), 0644);
    return path;
  }

  // No display at all: no DISPLAY, no Wayland socket, Qt's default platform.
  std::vector<std::string> NoDisplay() const {
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8",
                                            "HOME=" + dir_.File("home")};
    PassSanitizerOptions(environment);
    return environment;
  }

  std::vector<std::string> Offscreen() const {
    std::vector<std::string> environment = NoDisplay();
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    environment.push_back("XDG_STATE_HOME=" + dir_.File("state"));
    return environment;
  }

  static void PassSanitizerOptions(std::vector<std::string>& environment) {
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
      if (const char* value = std::getenv(name))
        environment.push_back(std::string(name) + "=" + value);
    }
  }

  ChildProcess::Options Run(std::vector<std::string> arguments,
                            std::vector<std::string> environment, bool ordinaryUser = false) {
    // Each call takes a new number, out/1, out/2 and so on, so two children alive at the same time
    // do not share an output folder.
    const std::string out = dir_.File("out/" + std::to_string(++runs_));
    mkdir(out.c_str(), 0755);
    return {std::move(arguments), std::move(environment), dir_.File("home"), out, ordinaryUser};
  }

  std::string StoredList(const std::string& iniFile) const {
    const std::string text = ReadAll(iniFile);
    const std::size_t key = text.find("LIST=");
    if (key == std::string::npos) return "";
    // With "[HISTORY]\nLIST=/a.log\n" the key is at 10 and the line ends at 21, so 21 - 10 - 5 = 6
    // characters from 15 give "/a.log". Without a line end the count is huge and substr stops at
    // the end of the text.
    return text.substr(key + 5, text.find_first_of("\r\n", key) - key - 5);
  }

  testing_support::TempDir dir_;
  int runs_ = 0;
};

TEST_F(ProgramTest, HelpAndVersionNeedNoDisplay) {
  ChildProcess help(Run({VEMTRA_EXECUTABLE, "--help"}, NoDisplay()));
  EXPECT_EQ(help.Wait(), 0) << help.Errors();
  EXPECT_EQ(help.Output().rfind("Usage: vemtra [FILE]\n", 0), 0u) << help.Output();
  EXPECT_EQ(help.Errors(), "");

  ChildProcess version(Run({VEMTRA_EXECUTABLE, "--version"}, NoDisplay()));
  EXPECT_EQ(version.Wait(), 0) << version.Errors();
  EXPECT_EQ(version.Output(),
            "MIRO FEN Vemtra 1.0.0.0\n"
            "ミロフェン株式会社\n"
            "Copyright (C) 2026 ミロフェン株式会社\n");

  // Without these options the missing display still ends the program.
  ChildProcess plain(Run({VEMTRA_EXECUTABLE}, NoDisplay()));
  EXPECT_EQ(plain.Wait(), 1);
  EXPECT_EQ(plain.Errors().rfind("vemtra: cannot start: ", 0), 0u) << plain.Errors();
}

TEST_F(ProgramTest, AnUnknownOptionOrASecondFileIsAOneLineUsageError) {
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{VEMTRA_EXECUTABLE, "--follow"}, "vemtra: unknown option '--follow' (see vemtra --help)\n"},
      {{VEMTRA_EXECUTABLE, "a.log", "b.log"},
       "vemtra: only one file can be given (see vemtra --help)\n"},
  };
  for (const auto& row : cases) {
    // The offscreen platform is supplied so that the arguments are what ends the program; exit
    // code 2 sets this apart from the 1 of a missing display.
    ChildProcess child(Run(row.arguments, Offscreen()));
    EXPECT_EQ(child.Wait(), 2) << row.message;
    EXPECT_EQ(child.Errors(), row.message);
    EXPECT_EQ(child.Output(), "");
  }
}

TEST_F(ProgramTest, AFileGivenAtStartIsOpenedAndListedBesideAPortableCopy) {
  const std::string program = CopyProgram("portable");
  const std::string log = Log("app.log");
  ChildProcess viewer(Run({program, log}, Offscreen()));
  const std::string beside = dir_.File("portable/vemtra.ini");
  // The list is polled for while the viewer runs, since nothing here makes it exit.
  EXPECT_TRUE(WaitUntil([&] { return StoredList(beside) == log; })) << viewer.Errors();
  EXPECT_FALSE(std::filesystem::exists(dir_.File("state/vemtra")));
}

// An installed copy: the ordinary user cannot write the program's folder.
TEST_F(ProgramTest, AnInstalledCopyKeepsOneListPerUserSharedByItsRunningCopies) {
  ASSERT_EQ(mkdir(dir_.File("installed").c_str(), 0755), 0);
  const std::string program = CopyProgram("installed");
  // A list shipped beside the program is where the first run starts from.
  dir_.Write("installed/vemtra.ini", "[HISTORY]\nLIST=/shipped.log\n");
  // Comes after the copy and the shipped list are in place, since it removes write permission from
  // the folder. Root ignores such modes, which is why both children run as the ordinary user.
  ASSERT_EQ(chmod(dir_.File("installed").c_str(), 0555), 0);
  const std::string perUser = dir_.File("state/vemtra/vemtra.ini");
  const std::string first = Log("first.log");
  const std::string second = Log("second.log");

  ChildProcess one(Run({program, first}, Offscreen(), true));
  // Fatal, because the next expectation builds on this list. The newest file comes first: the list
  // starts as /shipped.log, then first goes in front of it, then second in front of both.
  ASSERT_TRUE(WaitUntil([&] { return StoredList(perUser) == first + ",/shipped.log"; }))
      << one.Errors();
  ChildProcess two(Run({program, second}, Offscreen(), true));
  EXPECT_TRUE(WaitUntil([&] {
    return StoredList(perUser) == second + "," + first + ",/shipped.log";
  })) << two.Errors();
  EXPECT_EQ(StoredList(dir_.File("installed/vemtra.ini")), "/shipped.log");
  struct stat folder {};
  ASSERT_EQ(stat(dir_.File("state/vemtra").c_str(), &folder), 0);
  // The mask drops the file type bits and leaves the permissions, which must be for the owner
  // only.
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

}  // namespace
