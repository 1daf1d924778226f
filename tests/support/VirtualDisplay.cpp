/*
 * Starts an Xvfb server as a child process and reruns the current test against it. The constructor
 * learns the display number through a pipe, and the destructor stops the server. The rerun passes
 * the display to the child in its environment.
 */
#include "tests/support/VirtualDisplay.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/Waiting.h"

namespace testing_support {

VirtualDisplay::VirtualDisplay() {
  int channel[2];
  if (pipe(channel) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    close(channel[0]);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    // The server picks a free display and writes its number to the pipe once it listens.
    const std::string fd = std::to_string(channel[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
           "1024x768x24", static_cast<char*>(nullptr));
    // Reached only when execlp fails. _exit leaves without running the exit handlers inherited
    // from the parent.
    _exit(127);
  }
  // With the parent's write end closed, a server that exits early gives end of file instead of a
  // wait for the full bound.
  close(channel[1]);
  std::string number;
  pollfd wait{channel[0], POLLIN, 0};
  char byte = 0;
  // The bound applies to each byte, not to the whole number. Reading "3\n" gives the name ":3".
  while (number.find('\n') == std::string::npos && poll(&wait, 1, kWaitBoundMs) == 1 &&
         read(channel[0], &byte, 1) == 1) {
    number += byte;
  }
  close(channel[0]);
  // A number without its newline may be cut short, so it counts as failure. The destructor does
  // not run when a constructor throws, hence the kill and wait here.
  if (number.empty() || number.back() != '\n') {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    throw std::runtime_error("Xvfb did not come up");
  }
  number.pop_back();
  name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

ChildTestRun RunThisTestOnVirtualDisplay() {
  // Declared first, so the display is destroyed last, after the child object and the folder.
  const VirtualDisplay display;
  const TempDir folder;
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  // Suite and test name together limit the child to this one test.
  const std::string filter =
      std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  ChildProcess::Options options;
  options.arguments = {std::filesystem::read_symlink("/proc/self/exe"), filter};
  options.environment = {"DISPLAY=" + display.Name(), "QT_QPA_PLATFORM=xcb",
                         "HOME=" + folder.Path(), "XDG_RUNTIME_DIR=" + folder.Path()};
  // The sanitizers' options (the system libraries' leaks they leave out) hold in the child too.
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name); value != nullptr) {
      options.environment.push_back(std::string(name) + "=" + value);
    }
  }
  options.outputFolder = folder.Path();
  ChildProcess child(options);
  ChildTestRun run;
  run.exitCode = child.Wait();
  run.output = child.Output() + child.Errors();
  return run;
}

}  // namespace testing_support
