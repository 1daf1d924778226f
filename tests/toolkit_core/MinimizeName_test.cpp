/*
 * Pins how a path is shortened until it fits a pixel width: folders give way to "...", then the
 * drive or root goes, and at last the bare file name is left even if it is too wide. The width
 * comes from a measuring function handed in, here seven pixels a byte, so the limits can be worked
 * out by counting bytes. Fixed cases cover Windows and POSIX paths and double-byte characters;
 * random paths check that the shortening ends.
 */
#include "toolkit/core/MinimizeName.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "tests/support/ScopedCodePage.h"

namespace {

using testing_support::ScopedCodePage;
using toolkit::kPosixPaths;
using toolkit::kWindowsPaths;

// Seven pixels a byte: every name in these tests is ASCII or counted in bytes.
int SevenPerByte(std::string_view text) { return static_cast<int>(text.size()) * 7; }

struct Case {
  int maxWidth;
  std::string shown;
};

TEST(MinimizeName, WindowsPathLosesFoldersThenDriveThenEverythingButTheName) {
  const std::string name = "C:\\Program Files\\Logs\\sub\\app.log";  // 33 bytes
  // Neighbouring widths pin each switch: the full name needs 33 * 7 = 231 pixels, so 230 drops a
  // folder; the 23 bytes left need 161, so 160 drops the next. A width that fits exactly is
  // enough.
  const Case cases[] = {
      {1000, name},
      {231, name},
      {230, "C:\\...\\Logs\\sub\\app.log"},
      {161, "C:\\...\\Logs\\sub\\app.log"},
      {160, "C:\\...\\sub\\app.log"},
      {125, "C:\\...\\app.log"},
      {98, "C:\\...\\app.log"},
      {97, "...\\app.log"},
      {77, "...\\app.log"},
      {76, "app.log"},
      {10, "app.log"},  // still wider than asked: the name part is all that is left
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toolkit::MinimizeName(name, SevenPerByte, c.maxWidth, kWindowsPaths), c.shown)
        << c.maxWidth;
  }
}

TEST(MinimizeName, PosixPaths) {
  struct PathCase {
    std::string name;
    int maxWidth;
    std::string shown;
  };
  // The root slash goes after the folders, as a drive does: "/.../app.log" needs 84 pixels and
  // fits 110, while 80 leaves only ".../app.log" with 77.
  const PathCase cases[] = {
      {"/home/user/logs/app.log", 161, "/home/user/logs/app.log"},
      {"/home/user/logs/app.log", 160, "/.../user/logs/app.log"},
      {"/home/user/logs/app.log", 140, "/.../logs/app.log"},
      {"/home/user/logs/app.log", 110, "/.../app.log"},
      {"/home/user/logs/app.log", 80, ".../app.log"},
      {"/home/user/logs/app.log", 70, "app.log"},
      {"logs/sub/app.log", 110, ".../sub/app.log"},
      {"logs/sub/app.log", 80, ".../app.log"},
      {"/app.log", 50, "app.log"},
      {"/var/a:b/c.log", 90, "/.../c.log"},  // no drives: ":" is part of a folder name
      {"C:\\x\\a.log", 10, "C:\\x\\a.log"},  // backslash and drive mean nothing here
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(toolkit::MinimizeName(c.name, SevenPerByte, c.maxWidth, kPosixPaths), c.shown)
        << c.name << " in " << c.maxWidth;
  }
}

TEST(MinimizeName, DriveWithoutFolder) {
  // Nine bytes need 63 pixels. With no folder to replace, the drive goes at once and no dots
  // appear.
  EXPECT_EQ(toolkit::MinimizeName("C:app.log", SevenPerByte, 60, kWindowsPaths), "app.log");
  EXPECT_EQ(toolkit::MinimizeName("C:app.log", SevenPerByte, 63, kWindowsPaths), "C:app.log");
}

// Under Shift-JIS "ソ" is 0x83 0x5C: its second byte is no folder separator.
TEST(MinimizeName, TrailByteBackslashIsNoSeparator) {
  ScopedCodePage sjis(platform::kCodePageShiftJis);
  const std::string so = "\x83\x5C";
  // Width 0 forces the name part. Taking 0x5C for a separator would leave ".log".
  EXPECT_EQ(toolkit::MinimizeName("C:\\logs\\" + so + ".log", SevenPerByte, 0, kWindowsPaths),
            so + ".log");
  // Three double-byte characters form one folder, so it goes in one piece, and the 16 bytes left
  // fill the 112 pixels exactly.
  const std::string folder = "C:\\" + so + so + so + "\\sub\\a.log";  // 19 bytes
  EXPECT_EQ(toolkit::MinimizeName(folder, SevenPerByte, 112, kWindowsPaths), "C:\\...\\sub\\a.log");
  EXPECT_EQ(toolkit::MinimizeName("C:\\xxxx" + so + "\\a.log", SevenPerByte, 90, kWindowsPaths),
            "C:\\...\\a.log");
}

// However odd the path, the shortening ends with the name part, measuring only a few times.
TEST(MinimizeName, AlwaysEnds) {
  const std::vector<std::string> pieces = {"/", "\\", ".", "...", "a", ":", "\x83\x5C", "C:"};
  // A fixed seed gives the same paths on each run.
  std::mt19937 random(42);
  for (const unsigned codePage : {platform::kCodePageUtf8, platform::kCodePageShiftJis}) {
    ScopedCodePage page(codePage);
    for (int round = 0; round < 400; ++round) {
      std::string name;
      for (unsigned i = random() % 16; i > 0; --i) name += pieces[random() % pieces.size()];
      for (const toolkit::PathStyle style : {kPosixPaths, kWindowsPaths}) {
        int measured = 0;
        // Wider than the limit of 0 whatever the text, so the shortening has to go through all its
        // stages; the count would show a loop that makes no progress.
        const auto neverFits = [&](std::string_view) {
          ++measured;
          return 1000;
        };
        const std::string shown = toolkit::MinimizeName(name, neverFits, 0, style);
        EXPECT_LE(measured, static_cast<int>(name.size()) + 3) << name;
        EXPECT_EQ(name.substr(name.size() - shown.size()), shown) << name;
        // Under Shift-JIS a byte search could stop at a second byte 0x5C, so this simple
        // expectation holds only for UTF-8. A path that ends in a separator gives an empty name.
        if (codePage == platform::kCodePageUtf8) {
          const std::size_t last =
              name.find_last_of(style.drives ? std::string("\\:") : std::string("/"));
          EXPECT_EQ(shown, last == std::string::npos ? name : name.substr(last + 1)) << name;
        }
      }
    }
  }
}

}  // namespace
