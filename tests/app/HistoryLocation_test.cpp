// Where the recent-file history lives, decided as an ordinary user: root may write everywhere,
// so every case runs in a child that has dropped to one.
#include "app/HistoryLocation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::InOrdinaryUserChild;
using testing_support::OrdinaryUserIds;

class HistoryLocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto user = OrdinaryUserIds();
    // The ordinary user must reach into the test's folder.
    ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);
    for (const char* own : {"portable", "state", "home"}) {
      ASSERT_EQ(mkdir(dir_.File(own).c_str(), 0755), 0);
      ASSERT_EQ(chown(dir_.File(own).c_str(), user.uid, user.gid), 0);
    }
    // Owned by root when the test runs as root, read-only for its owner otherwise.
    ASSERT_EQ(mkdir(dir_.File("installed").c_str(), 0555), 0);
  }

  // "read|write" as the ordinary user sees it, with the given state folder and home.
  std::string Location(const std::string& executable, const char* stateHome,
                       const std::string& home) {
    return InOrdinaryUserChild([&] {
      if (stateHome == nullptr) {
        unsetenv("XDG_STATE_HOME");
      } else {
        setenv("XDG_STATE_HOME", stateHome, 1);
      }
      setenv("HOME", home.c_str(), 1);
      const HistoryLocation location = HistoryLocationFor(executable);
      return location.readFrom + "|" + location.writeTo;
    });
  }

  std::string Path(const std::string& name) const { return dir_.File(name); }

  testing_support::TempDir dir_;
};

TEST_F(HistoryLocationTest, AWritableFolderKeepsTheFileBesideTheExecutable) {
  const std::string beside = Path("portable/vemtra.ini");
  EXPECT_EQ(Location(Path("portable/vemtra"), Path("state").c_str(), Path("home")),
            beside + "|" + beside);
  // Also when a per-user file exists: a portable copy ignores it.
  ASSERT_EQ(mkdir(Path("state/vemtra").c_str(), 0755), 0);
  dir_.Write("state/vemtra/vemtra.ini", "[HISTORY]\nLIST=/x.log\n");
  EXPECT_EQ(Location(Path("portable/vemtra"), Path("state").c_str(), Path("home")),
            beside + "|" + beside);
}

TEST_F(HistoryLocationTest, AnUnwritableFolderWritesToTheStateFolderAndReadsItOnceItExists) {
  const std::string exe = Path("installed/vemtra");
  const std::string perUser = Path("state/vemtra/vemtra.ini");
  EXPECT_EQ(Location(exe, Path("state").c_str(), Path("home")),
            Path("installed/vemtra.ini") + "|" + perUser);

  ASSERT_EQ(mkdir(Path("state/vemtra").c_str(), 0755), 0);
  dir_.Write("state/vemtra/vemtra.ini", "[HISTORY]\nLIST=/x.log\n");
  EXPECT_EQ(Location(exe, Path("state").c_str(), Path("home")), perUser + "|" + perUser);
}

TEST_F(HistoryLocationTest, TheStateFolderFallsBackToTheHomeFolder) {
  const std::string exe = Path("installed/Vemtra.bin");
  const std::string fromHome = Path("home/.local/state/vemtra/Vemtra.ini");
  const struct {
    const char* stateHome;
    std::string expectedWrite;
  } cases[] = {
      {nullptr, fromHome},
      {"", fromHome},
      {"relative/state", fromHome},  // only an absolute path counts
      {"/elsewhere/state", "/elsewhere/state/vemtra/Vemtra.ini"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(Location(exe, row.stateHome, Path("home")),
              Path("installed/Vemtra.ini") + "|" + row.expectedWrite)
        << (row.stateHome ? row.stateHome : "(unset)");
  }
}

TEST_F(HistoryLocationTest, AMissingFolderCountsAsUnwritable) {
  EXPECT_EQ(Location(Path("gone/vemtra"), Path("state").c_str(), Path("home")),
            Path("gone/vemtra.ini") + "|" + Path("state/vemtra/vemtra.ini"));
}

}  // namespace
