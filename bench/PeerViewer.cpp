#include "bench/PeerViewer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "bench/Timing.h"

namespace bench {
namespace {

constexpr const char* kPeerName = "glogg";

// Starts the program with the arguments and environment changes, output discarded.
pid_t Spawn(const std::vector<std::string>& argv,
            const std::vector<std::pair<std::string, std::string>>& environment,
            const std::vector<std::string>& unset = {}) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  for (const auto& [key, value] : environment) setenv(key.c_str(), value.c_str(), 1);
  for (const auto& key : unset) unsetenv(key.c_str());
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
  }
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

bool Exited(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == pid;
}

void Stop(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

// Ends an X server so that it removes its lock and socket, and kills it if it does not end.
void StopServer(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Stop(pid);
}

// Whether a display's lock was left by a server that is gone (one killed leaves it behind).
bool LeftByAGoneServer(const std::string& lock) {
  std::ifstream in(lock);
  long pid = 0;
  return in >> pid && pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// A random cookie for the display, so that only our clients may connect.
std::string Cookie() {
  std::ifstream random("/dev/urandom", std::ios::binary);
  unsigned char bytes[16] = {};
  random.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  std::string hex;
  char digits[3];
  for (unsigned char byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", byte);
    hex += digits;
  }
  return hex;
}

// utime + stime of the whole process in clock ticks, or -1 once it is gone.
long CpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The name in parentheses may hold spaces; the fields after it are plain.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long utime = 0;
  long stime = 0;
  // Fields 3 to 13 come before utime (14) and stime (15).
  for (int i = 3; i <= 13 && fields >> field; ++i) {
  }
  if (!(fields >> utime >> stime)) return -1;
  return utime + stime;
}

// The bytes the process has read so far (through read calls, from the page cache or the disk),
// or -1 when that cannot be seen.
long long BytesRead(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

// Reads the file once, so that the peer reads it from the page cache, as the view's open does
// after the floor has read it.
void ReadIntoPageCache(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> piece(1 << 20);
  while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
  }
}

}  // namespace

VirtualDisplay::VirtualDisplay(const std::string& folder) {
  std::filesystem::create_directories(folder);
  authority_ = folder + "/Xauthority";
  const std::string cookie = Cookie();
  for (int display = 99; display < 160; ++display) {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
    const std::string lock = "/tmp/.X" + std::to_string(display) + "-lock";
    if (std::filesystem::exists(lock) && LeftByAGoneServer(lock)) {
      std::error_code ignored;
      std::filesystem::remove(lock, ignored);
      std::filesystem::remove(socket, ignored);
    }
    if (std::filesystem::exists(socket) || std::filesystem::exists(lock)) continue;
    const std::string name = ":" + std::to_string(display);
    const pid_t xauth = Spawn({"xauth", "-f", authority_, "add", name, ".", cookie}, {});
    int status = 0;
    waitpid(xauth, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      problem_ = "xauth failed";
      return;
    }
    const pid_t server = Spawn(
        {"Xvfb", name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-auth", authority_},
        {});
    // Up when its socket appears; gone when another server took the display meanwhile.
    Stopwatch clock;
    while (clock.Seconds() < 10 && !std::filesystem::exists(socket) && !Exited(server)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (std::filesystem::exists(socket) && kill(server, 0) == 0) {
      pid_ = server;
      name_ = name;
      return;
    }
    StopServer(server);
  }
  problem_ = "Xvfb did not start on any free display";
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ > 0) StopServer(pid_);
}

std::string FindPeerViewer() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = folder + "/" + kPeerName;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

PeerRun LaunchToIdle(const std::string& program, const VirtualDisplay& display,
                     const std::string& file, const std::string& configFolder,
                     double quietSeconds) {
  PeerRun run;
  const double tick = 1.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  ReadIntoPageCache(file);
  Stopwatch clock;
  // Its own settings folder: the peer neither reads nor writes the user's.
  const pid_t pid = Spawn({program, "--multi", "--new-session", file},
                          {{"DISPLAY", display.Name()},
                           {"XAUTHORITY", display.AuthorityFile()},
                           {"XDG_CONFIG_HOME", configFolder},
                           {"HOME", configFolder}},
                          {"QT_QPA_PLATFORM"});
  long ticks = 0;
  long long bytesRead = 0;
  double lastGrowth = 0;
  while (true) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double now = clock.Seconds();
    const long current = CpuTicks(pid);
    if (current < 0 || Exited(pid)) {
      run.problem = "the peer viewer exited during the run";
      return run;
    }
    // Reading counts as work too: a peer waiting for the disk uses no CPU and is not idle.
    const long long read = BytesRead(pid);
    if (current > ticks || read > bytesRead) {
      ticks = std::max(ticks, current);
      bytesRead = std::max(bytesRead, read);
      lastGrowth = now;
    } else if (ticks > 0 && now - lastGrowth >= quietSeconds) {
      break;
    }
    if (now > 120) {
      run.problem = "the peer viewer did not become idle within 120 s";
      Stop(pid);
      return run;
    }
  }
  Stop(pid);
  run.ok = true;
  run.wallSeconds = lastGrowth;
  run.cpuSeconds = static_cast<double>(ticks) * tick;
  return run;
}

}  // namespace bench
