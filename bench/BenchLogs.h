#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace bench {

constexpr std::int64_t kMegabyte = 1000 * 1000;

// One log line of ~100 bytes; the sequence number makes every line different.
std::string LogLine(std::int64_t n);

// About 1 KB of further log lines, numbered on from `n`.
std::string Kilobyte(std::int64_t& n);

// The logs of a run, written once into a folder of the temporary directory and removed with it.
class Logs {
 public:
  Logs();
  ~Logs();
  Logs(const Logs&) = delete;
  Logs& operator=(const Logs&) = delete;

  // ~100-byte ASCII lines, LF ends.
  const std::string& Ascii(std::int64_t bytes);
  // Lines with Japanese words, in Shift-JIS or in UTF-8, the same text and the same size.
  const std::string& Japanese(std::int64_t bytes, bool shiftJis);
  // Lines of eight bytes, LF ends: the line index is as big as it gets against the text.
  const std::string& ShortLines(std::int64_t bytes);
  // One line, no break but the last.
  const std::string& SingleLine(std::int64_t bytes);
  // Lines of `lineBytes` each (the break included) with words, tabs and Japanese in UTF-8,
  // at least two of them and about `bytes` in all.
  const std::string& LongLines(std::int64_t lineBytes, std::int64_t bytes);
  // A copy of Ascii(bytes) that the caller may grow; a fresh one on every call.
  std::string GrowingCopy(std::int64_t bytes);
  // A path in the run's folder for a file the caller makes.
  std::string FreshPath(const std::string& name);

  // Removes the ASCII log of that size, a big one measured already.
  void Remove(std::int64_t bytes);

  // A child process works on the parent's files and leaves them be.
  void Disown() { owner_ = false; }

 private:
  template <typename MakeLine>
  const std::string& Make(const std::string& name, std::int64_t bytes, MakeLine makeLine);

  std::filesystem::path folder_;
  std::map<std::string, std::string> paths_;
  int copies_ = 0;
  bool owner_ = true;
};

// Appends the bytes to the file; false when it cannot.
bool AppendToFile(const std::string& path, const std::string& bytes);

// "100 MB", "1 GB", "512 KB".
std::string SizeName(std::int64_t bytes);

}  // namespace bench
