/*
 * Checks that a descriptor has one owner at a time and is closed when that owner ends, is assigned
 * over or is told to close. The tests ask the kernel about the raw number, not just the wrapper.
 */
#include "platform/FileDescriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

namespace {

// F_GETFD fails on a number that is not open and changes nothing on one that is.
bool OpenInThisProcess(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(FileDescriptor, ClosesWhatItOwnsOnEveryWayOut) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  {
    platform::FileDescriptor reader(ends[0]);
    platform::FileDescriptor writer(ends[1]);
    platform::FileDescriptor moved(std::move(writer));
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(moved.Get(), ends[1]);

    reader = platform::FileDescriptor();  // assigning closes the one held before
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(OpenInThisProcess(ends[0]));
    EXPECT_TRUE(OpenInThisProcess(ends[1]));
  }
  // The moved-to owner closed it at the end of the block.
  EXPECT_FALSE(OpenInThisProcess(ends[1]));
}

TEST(FileDescriptor, ReleaseHandsTheDescriptorOverAndCloseReports) {
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  int released = -1;
  {
    platform::FileDescriptor owner(fd);
    released = owner.Release();
    EXPECT_FALSE(owner.IsOpen());
    EXPECT_FALSE(owner.Close());  // nothing left to close
  }
  ASSERT_EQ(released, fd);
  // The owner's destructor has run by now and must have left the released descriptor alone.
  EXPECT_TRUE(OpenInThisProcess(fd));

  platform::FileDescriptor again(released);
  EXPECT_TRUE(again.Close());
  EXPECT_FALSE(again.IsOpen());
  EXPECT_FALSE(OpenInThisProcess(fd));
}

}  // namespace
