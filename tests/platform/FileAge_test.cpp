/*
 * Checks the packing of a file's modification time into a 32-bit DOS stamp, with -1 for whatever
 * has none. The tests write a file, set its time to a chosen local time and compare the packed
 * value. The date sits in the upper 16 bits and the time in the lower 16, so later stamps compare
 * greater as long as the top bit is clear.
 */
#include "platform/FileAge.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/FileStamps.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::LocalTime;
using testing_support::SetModificationTime;
using testing_support::TempDir;

std::int32_t AgeAt(const TempDir& dir, std::time_t stamp) {
  const std::string path = dir.File("log.txt");
  // The file must exist already, and the stamp is set after any write, since writing would move
  // the time to now.
  SetModificationTime(path, stamp);
  return platform::FileAge(path);
}

TEST(FileAge, PacksLocalTimeAsDosDateAndTime) {
  struct Case {
    int y, mo, d, h, mi, s;
    std::uint32_t packed;
  };
  // For 2024-05-17 13:45:30 the date is 44 << 9 | 5 << 5 | 17 = 0x58B1 and the time 13 << 11 | 45
  // << 5 | 15 = 0x6DAF.
  const Case cases[] = {
      {1980, 1, 1, 0, 0, 0, 0x00210000u},
      {2024, 5, 17, 13, 45, 30, 0x58B16DAFu},
      {2024, 5, 17, 13, 45, 31, 0x58B16DAFu},  // odd seconds share the two-second step
      {2043, 12, 31, 23, 59, 59, 0x7F9FBF7Du},
      {2044, 1, 1, 0, 0, 0, 0x80210000u},  // top bit set: negative as a signed value
      {2107, 12, 31, 23, 59, 58, 0xFF9FBF7Du},
  };
  TempDir dir;
  dir.Write("log.txt", "x");
  for (const Case& c : cases) {
    // Compared unsigned, because stamps from 2044 on come back as negative numbers.
    EXPECT_EQ(static_cast<std::uint32_t>(AgeAt(dir, LocalTime(c.y, c.mo, c.d, c.h, c.mi, c.s))),
              c.packed)
        << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
  }
}

TEST(FileAge, TimesOutsideTheDosRangeGiveMinusOne) {
  TempDir dir;
  dir.Write("log.txt", "x");
  EXPECT_EQ(AgeAt(dir, LocalTime(1979, 12, 31, 23, 59, 59)), -1);
  // The year has seven bits counted from 1980, so 2107 is the last that fits.
  EXPECT_EQ(AgeAt(dir, LocalTime(2108, 1, 1, 0, 0, 0)), -1);
}

TEST(FileAge, MissingNameAndDirectoryGiveMinusOne) {
  TempDir dir;
  EXPECT_EQ(platform::FileAge(dir.File("absent.log")), -1);
  // A folder has a modification time too, yet gives -1.
  EXPECT_EQ(platform::FileAge(dir.Path()), -1);
  EXPECT_EQ(platform::FileAge(""), -1);
}

TEST(FileAge, AdvancesOnlyWhenTheStampLeavesItsTwoSecondStep) {
  TempDir dir;
  dir.Write("log.txt", "first");
  const std::int32_t first = AgeAt(dir, LocalTime(2023, 3, 4, 10, 20, 30));
  dir.Write("log.txt", "second");
  const std::int32_t sameStep = AgeAt(dir, LocalTime(2023, 3, 4, 10, 20, 31));
  EXPECT_EQ(sameStep, first);
  dir.Write("log.txt", "third");
  // Second 32 packs as 16, where 30 and 31 both pack as 15.
  const std::int32_t later = AgeAt(dir, LocalTime(2023, 3, 4, 10, 20, 32));
  EXPECT_GT(later, first);
  const std::int32_t wentBack = AgeAt(dir, LocalTime(2022, 12, 31, 23, 0, 0));
  EXPECT_LT(wentBack, first);
}

// An ordinary user (root opens any file) may not open the file, but its age is there.
TEST(FileAge, LooksUpTheNameWithoutOpeningTheFile) {
  TempDir dir;
  // The other user needs search permission on the folder to look up the name.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  const std::string path = dir.Write("locked.log", "x");
  SetModificationTime(path, LocalTime(2020, 2, 29, 12, 0, 0));
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  const std::string age = testing_support::InOrdinaryUserChild([&] {
    const bool opens = std::fopen(path.c_str(), "r") != nullptr;
    // A successful open would put "opened " before the number and fail the comparison.
    return std::string(opens ? "opened " : "") +
           std::to_string(static_cast<std::uint32_t>(platform::FileAge(path)));
  });
  EXPECT_EQ(age, std::to_string(0x505D6000u));
}

}  // namespace
