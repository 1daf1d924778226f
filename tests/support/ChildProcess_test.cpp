/*
 * Checks that work run in a forked child behaves like a helper called in the test: its answer
 * comes back, and its failures reach the calling test. The calls run under a
 * ScopedFakeTestPartResultReporter, which catches failures in an array so that expected ones don't
 * fail these tests. The checks on that array come after the reporter's scope, since inside it they
 * would be caught too.
 */
#include "tests/support/ChildProcess.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

using testing_support::InOrdinaryUserChild;

TEST(InOrdinaryUserChild, RunsTheWorkAsTheOrdinaryUserAndReturnsItsAnswer) {
  const testing_support::OrdinaryUser user = testing_support::OrdinaryUserIds();
  ::testing::TestPartResultArray failures;
  std::string answer;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(&failures);
    answer = InOrdinaryUserChild([] {
      EXPECT_TRUE(true);
      return std::to_string(geteuid()) + ":" + std::to_string(getegid()) + ":" +
             std::to_string(getgroups(0, nullptr));
    });
  }
  EXPECT_EQ(failures.size(), 0);
  // As root the child is expected to have dropped its supplementary groups; otherwise it keeps the
  // test's own, as its identity does not change.
  const std::string groups = geteuid() == 0 ? "0" : std::to_string(getgroups(0, nullptr));
  EXPECT_EQ(answer, std::to_string(user.uid) + ":" + std::to_string(user.gid) + ":" + groups);
}

std::string FailsACheck() {
  EXPECT_EQ(2, 3) << "two is not three";
  return "on";
}
// Three lines up is the EXPECT_EQ in FailsACheck; lines added or removed between them must change
// the 3.
constexpr int kFailedCheckLine = __LINE__ - 3;

void StopsAtAFatalCheck(bool& after) {
  ASSERT_EQ(1, 2) << "the helper stopped";
  after = true;
}

// What goes wrong in the child fails the test that started it, once, with the child's words.
TEST(InOrdinaryUserChild, ReportsWhatWentWrongInTheChildToTheTest) {
  const struct {
    const char* name;
    std::function<std::string()> work;
    std::string answer;
    const char* message;
    int line;
  } cases[] = {
      {"a failed check", FailsACheck, "on", "two is not three", kFailedCheckLine},
      {"a fatal check in a helper",
       [] {
         bool after = false;
         StopsAtAFatalCheck(after);
         return std::string(after ? "went on" : "stopped");
       },
       "stopped", "the helper stopped", -1},
      {"a standard exception", []() -> std::string { throw std::runtime_error("disk gone"); }, "",
       "threw: disk gone", -1},
      {"anything else thrown", []() -> std::string { throw 7; }, "", "an unknown type", -1},
      {"a child that dies",
       []() -> std::string {
         ::raise(SIGKILL);
         // Not reached: SIGKILL cannot be caught, so the expected answer is empty.
         return "alive";
       },
       "", "died of signal 9", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ::testing::TestPartResultArray failures;
    std::string answer = "unset";
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(&failures);
      answer = InOrdinaryUserChild(c.work);
    }
    EXPECT_EQ(answer, c.answer);
    // Fatal, because GetTestPartResult(0) aborts the program when the array is empty.
    ASSERT_EQ(failures.size(), 1);
    const ::testing::TestPartResult& failure = failures.GetTestPartResult(0);
    // Even the fatal check in the child arrives as a nonfatal failure, so the calling test goes
    // on.
    EXPECT_TRUE(failure.nonfatally_failed());
    EXPECT_NE(std::string(failure.message()).find(c.message), std::string::npos)
        << failure.message();
    if (c.line >= 0) {
      EXPECT_STREQ(failure.file_name(), __FILE__);
      EXPECT_EQ(failure.line_number(), c.line);
    }
  }
}

}  // namespace
