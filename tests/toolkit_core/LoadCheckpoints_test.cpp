// A followed log's stretches between the checkpoints of its last load are confirmed on several
// threads: the reload must then come out exactly as the one that compares the whole log with the
// text shown one piece after the other.
#include "toolkit/core/LoadCheckpoints.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/FileReading.h"
#include "platform/MappedBytes.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/RandomLogDriver.h"
#include "tests/support/ScopedAffinity.h"
#include "tests/support/ScopedCodePage.h"
#include "tests/support/TempDir.h"
#include "toolkit/core/ViewText.h"

namespace {

using toolkit::LoadCheckpoint;
using toolkit::LoadCheckpoints;

// A line of a log: ASCII, a double-byte character under Shift-JIS, and each kind of line end.
std::string RandomLine(std::mt19937& random, bool shiftJis) {
  std::string line = "2027-01-02 12:00:00 worker-" + std::to_string(random() % 8) + " ";
  const std::size_t words = random() % 12;
  for (std::size_t i = 0; i < words; ++i) {
    if (shiftJis && random() % 3 == 0) {
      line += "\x95\x5c";  // 表, its second byte an ASCII backslash
    } else {
      line += "request " + std::to_string(random() % 100000) + " ";
    }
  }
  switch (random() % 10) {
    case 0:
      return line + "\r\n";
    case 1:
      return line + "\r";
    default:
      return line + "\n";
  }
}

std::string RandomLog(std::mt19937& random, bool shiftJis, std::size_t bytes) {
  std::string log;
  log.reserve(bytes + 200);
  while (log.size() < bytes) log += RandomLine(random, shiftJis);
  return log;
}

struct Loaded {
  platform::MappedBytes text;
  LoadCheckpoints checkpoints;
};

Loaded LoadWhole(const std::string& path) {
  Loaded loaded;
  loaded.checkpoints =
      toolkit::LoadViewText(path, loaded.text, {}, toolkit::kKeepNothing).checkpoints;
  return loaded;
}

TEST(LoadCheckpoints, ConfirmsTheStretchesInFrontOfTheFirstChange) {
  for (const unsigned codePage : {platform::kCodePageUtf8, platform::kCodePageShiftJis}) {
    testing_support::ScopedCodePage scoped(codePage);
    std::mt19937 random(5);
    // Short of 16 MiB: checkpoints at 0, 4, 8 and 12 MiB.
    const std::string log = RandomLog(random, codePage == platform::kCodePageShiftJis,
                                      4 * toolkit::kCheckpointBytes - 100000);
    testing_support::TempDir dir;
    const std::string path = dir.Write("a.log", log);
    const Loaded loaded = LoadWhole(path);
    const LoadCheckpoints& known = loaded.checkpoints;
    ASSERT_EQ(known.size(), 4U) << "a checkpoint at 0 and at every 4 MiB but the end";
    const std::size_t last = known.size() - 1;
    const std::uint64_t second = known[1].fileOffset;

    struct Case {
      std::string name;
      std::string file;
      std::size_t confirmed;
    };
    const auto changed = [&](std::uint64_t pos, char c) {
      std::string file = log;
      file[pos] = c;
      return file;
    };
    const std::vector<Case> cases = {
        {"unchanged", log, last},
        {"grown", log + "one more line\n", last},
        {"first byte", changed(0, '#'), 0},
        {"last byte in front of a checkpoint", changed(second - 1, '#'), 0},
        {"first byte behind a checkpoint", changed(second, '#'), 1},
        {"a CR in front of a checkpoint", changed(second - 1, '\r'), 0},
        {"a lead byte in front of a checkpoint", changed(second - 1, '\x82'), 0},
        {"a NUL in the third stretch", changed(known[2].fileOffset + 1000, '\0'), 2},
        {"cut in the second stretch", log.substr(0, second + 10), 1},
        {"cut at a checkpoint", log.substr(0, known[2].fileOffset), 2},
        {"cut at the last checkpoint", log.substr(0, known[last].fileOffset), last},
        {"line ends made CR LF",
         [&] {
           std::string file;
           for (const char c : log) file += c == '\n' ? std::string("\r\n") : std::string(1, c);
           return file;
         }(),
         0},
    };
    for (const Case& c : cases) {
      dir.Write("a.log", c.file);
      const platform::SharedReadFile file(path);
      for (const unsigned threads : {1U, 2U, 3U, 16U}) {
        EXPECT_EQ(toolkit::ConfirmedCheckpoint(file, loaded.text, known, threads), c.confirmed)
            << c.name << ", code page " << codePage << ", " << threads << " threads";
      }
    }

    // Checkpoints that do not start at the file's start say nothing of it.
    dir.Write("a.log", log);
    const platform::SharedReadFile file(path);
    const LoadCheckpoints fromSecond(known.begin() + 1, known.end());
    EXPECT_EQ(toolkit::ConfirmedCheckpoint(file, loaded.text, fromSecond, 4), 0U);
    EXPECT_EQ(toolkit::ConfirmedCheckpoint(file, loaded.text, {known.begin(), 1}, 4), 0U);
  }
}

// A followed log, changed at random between its loads, loaded with the checkpoints of the load
// before and without: kept start, text, line ends and the new checkpoints are the same.
TEST(LoadCheckpoints, LoadWithCheckpointsIsTheLoadWithout) {
  for (const unsigned seed : testing_support::SeedsToRun({1, 2, 3}, 3)) {
    std::mt19937 random(seed);
    const bool shiftJis = random() % 2 == 0;
    testing_support::ScopedCodePage scoped(shiftJis ? platform::kCodePageShiftJis
                                                    : platform::kCodePageUtf8);
    testing_support::TempDir dir;
    std::string log =
        RandomLog(random, shiftJis,
                  2 * toolkit::kCheckpointBytes + random() % (3 * toolkit::kCheckpointBytes));
    const std::string path = dir.Write("a.log", log);
    Loaded shownLoad = LoadWhole(path);
    platform::MappedBytes shown = std::move(shownLoad.text);
    LoadCheckpoints known = std::move(shownLoad.checkpoints);
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round));
      if (log.empty()) log = RandomLog(random, shiftJis, 3 * toolkit::kCheckpointBytes);
      const std::size_t at = random() % log.size();
      switch (random() % 6) {
        case 0:
          log += RandomLine(random, shiftJis);
          break;
        case 1:
          log[at] = static_cast<char>("x\r\n\0\x82 "[random() % 6]);
          break;
        case 2:
          log.resize(at);
          break;
        case 3: {
          // Near a checkpoint, where a held-back byte matters.
          const std::uint64_t near = known[random() % known.size()].fileOffset;
          const std::size_t pos = static_cast<std::size_t>(
              std::min<std::uint64_t>(log.size() - 1, near + random() % 3 - (near > 0 ? 1 : 0)));
          log[pos] = static_cast<char>("\r\n\x82"[random() % 3]);
          break;
        }
        case 4:
          log = RandomLog(random, shiftJis, log.size());
          break;
        default:
          break;  // touched only
      }
      dir.Write("a.log", log);
      // The view shows the text it received and the marker line behind it.
      const std::size_t received = shown.size();
      shown.append("\r\n[ EOF ]");

      platform::MappedBytes fast;
      platform::MappedBytes plain;
      const toolkit::LoadedText withKnown =
          toolkit::LoadViewText(path, fast, shown, received, known);
      const toolkit::LoadedText without = toolkit::LoadViewText(path, plain, shown, received);
      ASSERT_EQ(withKnown.kept, without.kept);
      ASSERT_EQ(std::string_view(fast), std::string_view(plain));
      ASSERT_EQ(withKnown.lineEnds, without.lineEnds);
      ASSERT_EQ(withKnown.checkpoints, without.checkpoints);

      platform::MappedBytes next(std::string_view(shown).substr(0, withKnown.kept));
      next.append(fast);
      shown = std::move(next);
      known = withKnown.checkpoints;
    }
  }
}

// As many threads as the processors the load may run on, and no more than 8.
TEST(LoadCheckpoints, ConfirmsOnTheProcessorsItMayRunOn) {
  const struct {
    int processors;
    unsigned threads;
  } cases[] = {{1, 1}, {3, 3}, {9, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.processors);
    testing_support::ScopedAffinity narrowed(c.processors);
    if (narrowed.Original() < c.processors) break;
    EXPECT_EQ(toolkit::ConfirmingThreads(), c.threads);
  }
}

// The sanitizer's runtime moves the figures of a process's memory.
#if !defined(__SANITIZE_ADDRESS__)

// Threads that confirmed stretches leave nothing resident behind them: no piece buffer in an
// allocator's arena of their own. Measured in a child of its own.
void ConfirmAndMeasure(const std::string& path) {
  std::mt19937 random(9);
  {
    std::ofstream(path, std::ios::binary)
        << RandomLog(random, false, 8 * toolkit::kCheckpointBytes);
  }
  const Loaded loaded = LoadWhole(path);
  const platform::SharedReadFile file(path);
  const long before = testing_support::StatusKib("VmRSS");
  const std::size_t confirmed =
      toolkit::ConfirmedCheckpoint(file, loaded.text, loaded.checkpoints, 8);
  const long rise = testing_support::StatusKib("VmRSS") - before;
  std::exit(confirmed + 1 == loaded.checkpoints.size() && rise < 512 ? 0 : 1);
}

TEST(LoadCheckpointsDeathTest, ThreadsLeaveNoMemoryBehind) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing_support::TempDir dir;
  EXPECT_EXIT(ConfirmAndMeasure(dir.File("a.log")), testing::ExitedWithCode(0), "");
}

#endif

}  // namespace
