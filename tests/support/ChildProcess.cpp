/*
 * Runs test work in forked processes, giving up root rights where asked, and brings the outcome
 * back to the test. InOrdinaryUserChild runs a function in the child and returns its string
 * through a pipe, together with failed checks and exceptions, which the parent reports as its own
 * failures. ChildProcess starts a program instead, with its output sent to two files, and is then
 * waited for or stopped. Its pid_ is negative once the child has been collected, which keeps later
 * calls from touching it.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <thread>

#include "tests/support/TempDir.h"
#include "tests/support/Waiting.h"

namespace testing_support {
namespace {

// Kept apart from 125, an unsent report, and 127, a program that could not be started.
constexpr int kCannotBecomeOrdinaryUser = 126;

// Does nothing unless the process is root. The order matters: after setuid the process may no
// longer change its groups, so these go first.
void BecomeOrdinaryUser() {
  if (geteuid() != 0) return;
  const OrdinaryUser user = OrdinaryUserIds();
  if (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0) {
    _exit(kCannotBecomeOrdinaryUser);
  }
}

// What the ordinary-user child sends back: records of a kind, a size and that many bytes.
constexpr char kAnswer = 'A';
// Its bytes are the file name, the line number and the message, separated by newlines.
constexpr char kFailedCheck = 'F';
constexpr char kException = 'X';

struct Record {
  char kind;
  std::string bytes;
};

// A pipe may take only part of the data, so the rest is offered again; a write interrupted by a
// signal is simply repeated.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The size goes out in the machine's own byte order, as both ends are the same program. An answer
// of "ok" takes 1 + 8 + 2 = 11 bytes. Since the length is given, the payload may hold newlines or
// zero bytes.
bool SendRecord(int fd, char kind, const std::string& bytes) {
  const std::uint64_t size = bytes.size();
  char header[1 + sizeof size];
  header[0] = kind;
  std::memcpy(header + 1, &size, sizeof size);
  return WriteAll(fd, header, sizeof header) && WriteAll(fd, bytes.data(), bytes.size());
}

// Takes the record at `at` and moves `at` behind it: for the 11 bytes of "ok", from 0 over 9 to
// 11. A cut-off record gives nullopt, possibly with `at` already past the header, so the caller
// must stop there.
std::optional<Record> NextRecord(const std::string& received, std::size_t& at) {
  std::uint64_t size = 0;
  if (received.size() - at < 1 + sizeof size) return std::nullopt;
  const char kind = received[at];
  std::memcpy(&size, received.data() + at + 1, sizeof size);
  at += 1 + sizeof size;
  // Compared by subtraction, as at + size could overflow with a damaged size.
  if (received.size() - at < size) return std::nullopt;
  Record record{kind, received.substr(at, size)};
  at += size;
  return record;
}

}  // namespace

// Without root these are the process's own effective ids, so callers get the ids the child will
// really run under in both cases.
OrdinaryUser OrdinaryUserIds() {
  if (geteuid() != 0) return {geteuid(), getegid()};
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) throw std::runtime_error("no user nobody");
  return {nobody->pw_uid, nobody->pw_gid};
}

// The work runs on a copy of the parent's memory, so only the returned string comes back, not
// changes to captured variables. When the work throws, the result is empty and the test gets a
// failure.
std::string InOrdinaryUserChild(const std::function<std::string()>& work) {
  int channel[2];
  if (pipe(channel) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    close(channel[0]);
    BecomeOrdinaryUser();
    // The child's checks are held here rather than reported in a process nobody reads, and
    // nothing thrown may reach the test runner: it would go on running the rest of the suite.
    ::testing::TestPartResultArray checks;
    std::string answer;
    std::string thrown;
    bool threw = false;
    {
      // Both: a test that checks what fails (EXPECT_NONFATAL_FAILURE) has set this thread's
      // reporter, which the child inherits and which comes before the one for all threads.
      ::testing::ScopedFakeTestPartResultReporter allThreads(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &checks);
      ::testing::ScopedFakeTestPartResultReporter thisThread(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &checks);
      try {
        answer = work();
      } catch (const std::exception& error) {
        threw = true;
        thrown = error.what();
      } catch (...) {
        threw = true;
        thrown = "an exception of an unknown type";
      }
    }
    // Sent even after an exception, then as an empty string.
    bool sent = SendRecord(channel[1], kAnswer, answer);
    for (int i = 0; i < checks.size(); ++i) {
      const ::testing::TestPartResult& check = checks.GetTestPartResult(i);
      if (!check.failed()) continue;
      const char* file = check.file_name() != nullptr ? check.file_name() : "";
      // The sending stands before `&& sent`, so later records are still tried after one has
      // failed.
      sent = SendRecord(channel[1], kFailedCheck,
                        std::string(file) + '\n' + std::to_string(check.line_number()) + '\n' +
                            check.message()) &&
             sent;
    }
    if (threw) sent = SendRecord(channel[1], kException, thrown) && sent;
    // _exit leaves without unwinding or exit handlers, so the child never returns into the test
    // runner.
    _exit(sent ? 0 : 125);
  }
  // While the parent held its own write end open, the read loop below would never see the end of
  // the data.
  close(channel[1]);
  std::string received;
  char buffer[4096];
  // The pipe is emptied before waitpid: a child with more to say than the pipe holds would
  // otherwise block in write while the parent waited for it.
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) received.append(buffer, n);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);

  std::string answer;
  for (std::size_t at = 0; at < received.size();) {
    const std::optional<Record> record = NextRecord(received, at);
    if (!record) {
      ADD_FAILURE() << "the ordinary-user child sent a broken report";
      break;
    }
    if (record->kind == kAnswer) {
      answer = record->bytes;
    } else if (record->kind == kFailedCheck) {
      const std::size_t fileEnd = record->bytes.find('\n');
      // Only the first two newlines separate; the message may contain more. For "a.cpp\n12\nboom"
      // fileEnd is 5 and lineEnd is 8, so the line is the two characters from 6.
      const std::size_t lineEnd = record->bytes.find('\n', fileEnd + 1);
      const std::string file = record->bytes.substr(0, fileEnd);
      const int line = std::atoi(record->bytes.substr(fileEnd + 1, lineEnd - fileEnd - 1).c_str());
      ADD_FAILURE_AT(file.c_str(), line) << "in the ordinary-user child:\n"
                                         << record->bytes.substr(lineEnd + 1);
    } else {
      ADD_FAILURE() << "the ordinary-user child's work threw: " << record->bytes;
    }
  }
  // The exit status means something only for a child that ended by itself, so a signal is ruled
  // out first.
  if (WIFSIGNALED(status)) {
    ADD_FAILURE() << "the ordinary-user child died of signal " << WTERMSIG(status);
  } else if (WEXITSTATUS(status) == kCannotBecomeOrdinaryUser) {
    ADD_FAILURE() << "the child could not become the ordinary user";
  } else if (WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "the ordinary-user child could not report: exit status "
                  << WEXITSTATUS(status);
  }
  return answer;
}

// The pointer arrays refer to the strings in options_ and are built before the fork, so the child
// allocates nothing for them. The first argument must be the program's path, as execve does not
// search PATH.
ChildProcess::ChildProcess(Options options) : options_(std::move(options)) {
  std::vector<char*> argv;
  for (std::string& argument : options_.arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : options_.environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string out = options_.outputFolder + "/stdout.txt";
  const std::string err = options_.outputFolder + "/stderr.txt";

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ != 0) return;
  // Opened before the user and the directory change, so the ordinary user needs no right to create
  // files there and a relative output folder means the same as in the parent.
  const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  const int nullFd = open("/dev/null", O_RDONLY);
  if (outFd < 0 || errFd < 0 || nullFd < 0) _exit(127);
  dup2(nullFd, 0);
  dup2(outFd, 1);
  dup2(errFd, 2);
  if (options_.asOrdinaryUser) BecomeOrdinaryUser();
  if (!options_.directory.empty() && chdir(options_.directory.c_str()) != 0) _exit(127);
  execve(argv[0], argv.data(), envp.data());
  // Reached only when execve fails, as it does not return on success.
  _exit(127);
}

ChildProcess::~ChildProcess() { Stop(); }

// Gives the exit code, or -1 when the child was already collected, died of a signal or is still
// running after kWaitBoundMs. In the last case pid_ is kept, so Stop can still end it.
int ChildProcess::Wait() {
  if (pid_ < 0) return -1;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitBoundMs);
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The system may give the number to another process once the child is collected, so it must not
  // be signalled again.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Sends SIGTERM and then collects the child, so that no zombie remains. A second call, or one
// after a finished Wait, does nothing.
void ChildProcess::Stop() {
  if (pid_ < 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

// Reads the file as it stands at the time of the call; the text is complete only once the child
// has ended.
std::string ChildProcess::Output() const { return ReadAll(options_.outputFolder + "/stdout.txt"); }
std::string ChildProcess::Errors() const { return ReadAll(options_.outputFolder + "/stderr.txt"); }

}  // namespace testing_support
