#include "platform/ProcessPaths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"

namespace {

TEST(ProcessPaths, ExecutablePathNamesThisTestProgram) {
  const std::string path = platform::ExecutablePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  EXPECT_EQ(std::filesystem::path(path).filename(), "test_platform");
  EXPECT_TRUE(std::filesystem::is_regular_file(path));

  platform::OverrideExecutablePathForTesting("/tmp/elsewhere/Vemtra");
  EXPECT_EQ(platform::ExecutablePath(), "/tmp/elsewhere/Vemtra");
  platform::OverrideExecutablePathForTesting("");
  EXPECT_EQ(platform::ExecutablePath(), path);
}

// A working directory deeper than the first buffer makes the lookup grow it.
TEST(ProcessPaths, CurrentDirectoryFollowsChangesAndLongPaths) {
  testing_support::TempDir dir;
  std::string deep = std::filesystem::canonical(dir.Path()).string();
  for (int i = 0; i < 12; ++i) {
    deep += "/" + std::string(40, static_cast<char>('a' + i));
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  }
  const std::string before = platform::CurrentDirectory();
  ASSERT_EQ(chdir(deep.c_str()), 0);
  const std::string inside = platform::CurrentDirectory();
  ASSERT_EQ(chdir(before.c_str()), 0);
  EXPECT_EQ(inside, deep);
  EXPECT_EQ(platform::CurrentDirectory(), before);
}

}  // namespace
