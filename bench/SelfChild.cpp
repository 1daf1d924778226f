/*
 * Starts a program with fork and execv, and reads its standard output through a pipe to the end.
 */
#include "bench/SelfChild.h"

#include <sys/wait.h>
#include <unistd.h>

namespace bench {

bool RunSelf(const std::string& self, const std::vector<std::string>& arguments,
             std::string& output) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  std::vector<char*> argv{const_cast<char*>(self.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    execv(self.c_str(), argv.data());
    _exit(127);
  }
  // While the parent holds a write end itself, read would never see end of file.
  close(pipeFds[1]);
  char buffer[256];
  for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipeFds[0]);
  int status = 0;
  // Waiting comes after the draining, since a child blocked on a full pipe would never exit.
  if (child < 0 || waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace bench
