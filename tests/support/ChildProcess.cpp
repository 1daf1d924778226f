#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "tests/support/TempDir.h"
#include "tests/support/Waiting.h"

namespace testing_support {
namespace {

void BecomeOrdinaryUser() {
  if (geteuid() != 0) return;
  const OrdinaryUser user = OrdinaryUserIds();
  if (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0) _exit(126);
}

}  // namespace

OrdinaryUser OrdinaryUserIds() {
  if (geteuid() != 0) return {geteuid(), getegid()};
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) throw std::runtime_error("no user nobody");
  return {nobody->pw_uid, nobody->pw_gid};
}

std::string InOrdinaryUserChild(const std::function<std::string()>& work) {
  int channel[2];
  if (pipe(channel) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    close(channel[0]);
    BecomeOrdinaryUser();
    const std::string answer = work();
    const bool sent =
        write(channel[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    _exit(sent ? 0 : 125);
  }
  close(channel[1]);
  std::string answer;
  char buffer[4096];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the ordinary-user child failed");
  }
  return answer;
}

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
  _exit(127);
}

ChildProcess::~ChildProcess() { Stop(); }

int ChildProcess::Wait() {
  if (pid_ < 0) return -1;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitBoundMs);
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChildProcess::Stop() {
  if (pid_ < 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

std::string ChildProcess::Output() const { return ReadAll(options_.outputFolder + "/stdout.txt"); }
std::string ChildProcess::Errors() const { return ReadAll(options_.outputFolder + "/stderr.txt"); }

}  // namespace testing_support
