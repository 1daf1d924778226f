#include "platform/ProcessPaths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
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

// Runs a copy of the probe program placed at `path` and returns what it printed.
std::string RunProbeAt(const std::string& path, const std::string& mode) {
  std::filesystem::copy_file(EXE_PATH_PROBE, path);
  const std::string command = "'" + path + "' " + mode + " '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "<popen failed>";
  std::string output;
  char buffer[512];
  while (const std::size_t got = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
  const int status = pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return "<exit " + std::to_string(status) + ">" + output;
  }
  return output;
}

// Replacing or deleting the executable while it runs (an upgrade) leaves "the running
// executable" at the path it was started from: not "... (deleted)", not where it was moved.
TEST(ProcessPaths, ExecutablePathIsWhereTheProgramStartedAfterItsFileChanged) {
  testing_support::TempDir dir;
  const std::string folder = std::filesystem::canonical(dir.Path()).string();
  for (const char* mode : {"none", "delete", "replace", "rename"}) {
    SCOPED_TRACE(mode);
    const std::string path = folder + "/" + mode + "/vemtra";
    std::filesystem::create_directory(folder + "/" + mode);
    EXPECT_EQ(RunProbeAt(path, mode), path);
  }
}

// A file really named "... (deleted)" is named as it is.
TEST(ProcessPaths, AFileNamedLikeADeletedOneKeepsItsName) {
  testing_support::TempDir dir;
  const std::string path = std::filesystem::canonical(dir.Path()).string() + "/vemtra (deleted)";
  EXPECT_EQ(RunProbeAt(path, "none"), path);
}

// A working directory removed under the process is still named by the path it had, so that
// a file in it reads as missing and a write to it fails naming that path.
TEST(ProcessPaths, ADeletedWorkingDirectoryIsNamedByItsPath) {
  testing_support::TempDir dir;
  const std::string gone = std::filesystem::canonical(dir.Path()).string() + "/gone";
  ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
  const std::string before = platform::CurrentDirectory();
  ASSERT_EQ(chdir(gone.c_str()), 0);
  ASSERT_EQ(rmdir(gone.c_str()), 0);
  std::string inside;
  try {
    inside = platform::CurrentDirectory();
  } catch (const std::exception& error) {
    inside = std::string("<raised> ") + error.what();
  }
  ASSERT_EQ(chdir(before.c_str()), 0);
  EXPECT_EQ(inside, gone);
}

}  // namespace
