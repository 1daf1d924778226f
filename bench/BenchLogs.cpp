/*
 * Writes the log files that the benchmarks read, and has helpers to grow a file and to name a
 * size. A log is written at the first request for its kind and size and found again through paths_
 * under a key such as "ascii-1000000". The kinds with many lines hand Make a function that returns
 * line n; SingleLine writes its own file, since Make would need the whole line as one string.
 * Growing copies and fresh paths stay out of the map and go with the folder.
 */
#include "bench/BenchLogs.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <system_error>

namespace bench {
namespace {

// 処理 表示 完了 in Shift-JIS (表 has a trail byte of 0x5C) and in UTF-8, padded so that both
// take the same room: six spaces after the Shift-JIS words make up for the longer UTF-8.
constexpr char kShiftJisWords[] = "\x8f\x88\x97\x9d \x95\x5c\x8e\xa6 \x8a\xae\x97\xb9      ";
constexpr char kUtf8Words[] = "処理 表示 完了";

}  // namespace

std::string LogLine(std::int64_t n) {
  return "2026-12-16 00:00:00.000 INFO  [worker-" + std::to_string(n % 8) + "] request " +
         std::to_string(n) + " served in 12 ms from cache shard 3\n";
}

// Leaves n at the last number used, so that the next call goes on without repeats. Only whole
// lines are added: from n = 1000000000 each has 95 bytes, and eleven of them make 1045.
std::string Kilobyte(std::int64_t& n) {
  std::string bytes;
  while (bytes.size() < 1000) bytes += LogLine(++n);
  return bytes;
}

Logs::Logs()
    : folder_(std::filesystem::temp_directory_path() /
              ("vemtra-bench-" + std::to_string(getpid()))) {}

Logs::~Logs() {
  if (!owner_) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

// The reference returned points into paths_. It stays valid while other logs are added, as a
// std::map does not move its elements, but not once Remove erases the entry. The file ends with a
// whole line and so may exceed `bytes` by part of one.
template <typename MakeLine>
const std::string& Logs::Make(const std::string& name, std::int64_t bytes, MakeLine makeLine) {
  const std::string key = name + "-" + std::to_string(bytes);
  if (const auto found = paths_.find(key); found != paths_.end()) return found->second;
  std::filesystem::create_directories(folder_);
  const std::string path = (folder_ / (key + ".log")).string();
  std::ofstream out(path, std::ios::binary);
  // Written in chunks of about a megabyte: a gigabyte takes a few seconds.
  std::string chunk;
  std::int64_t written = 0;
  for (std::int64_t n = 0; written < bytes; ++n) {
    const std::string line = makeLine(n);
    chunk += line;
    written += static_cast<std::int64_t>(line.size());
    if (chunk.size() >= 1 << 20) {
      out << chunk;
      chunk.clear();
    }
  }
  out << chunk;
  return paths_.emplace(key, path).first->second;
}

const std::string& Logs::Ascii(std::int64_t bytes) { return Make("ascii", bytes, LogLine); }

void Logs::Remove(std::int64_t bytes) {
  // The key has to be built as Make builds it for Ascii, or the entry would not be found.
  const auto found = paths_.find("ascii-" + std::to_string(bytes));
  if (found == paths_.end()) return;
  std::error_code ignored;
  std::filesystem::remove(found->second, ignored);
  paths_.erase(found);
}

const std::string& Logs::Japanese(std::int64_t bytes, bool shiftJis) {
  const char* words = shiftJis ? kShiftJisWords : kUtf8Words;
  return Make(shiftJis ? "sjis" : "utf8", bytes, [words](std::int64_t n) {
    return "2026-12-16 00:00:00.000 INFO  [worker-" + std::to_string(n % 8) + "] " + words + " " +
           std::to_string(n) + " in 12 ms from shard 3\n";
  });
}

const std::string& Logs::ShortLines(std::int64_t bytes) {
  return Make("short", bytes, [](std::int64_t n) {
    // The modulo keeps the number within seven digits, so 7 - line.size() cannot drop below zero:
    // 42 becomes "0000042" and a break.
    std::string line = std::to_string(n % 10000000);
    return std::string(7 - line.size(), '0') + line + "\n";
  });
}

const std::string& Logs::SingleLine(std::int64_t bytes) {
  const std::string key = "single-" + std::to_string(bytes);
  if (const auto found = paths_.find(key); found != paths_.end()) return found->second;
  std::filesystem::create_directories(folder_);
  const std::string path = (folder_ / (key + ".log")).string();
  std::ofstream out(path, std::ios::binary);
  std::string chunk;
  for (std::int64_t n = 0; static_cast<std::int64_t>(chunk.size()) < (1 << 20); ++n) {
    chunk += "field" + std::to_string(n % 10) + "=value ";
  }
  // The last piece is cut to fit: exactly `bytes` bytes come before the break.
  for (std::int64_t written = 0; written < bytes;) {
    const auto take =
        std::min<std::int64_t>(static_cast<std::int64_t>(chunk.size()), bytes - written);
    out.write(chunk.data(), take);
    written += take;
  }
  out << '\n';
  return paths_.emplace(key, path).first->second;
}

const std::string& Logs::LongLines(std::int64_t lineBytes, std::int64_t bytes) {
  // Words, a tab and Japanese, and 'x' to fill the line up to its length exactly.
  std::string line;
  for (std::int64_t n = 0;; ++n) {
    const std::string unit = "field" + std::to_string(n % 10) + "=value\t" + kUtf8Words + " ";
    // Stops while there is still room for the break, so the resize below only adds and cannot cut
    // a character in two. With lineBytes = 100 and units of 34 bytes, two units give 68, 31 'x'
    // fill up to 99 and the break makes 100.
    if (static_cast<std::int64_t>(line.size() + unit.size()) >= lineBytes) break;
    line += unit;
  }
  line.resize(static_cast<std::size_t>(lineBytes - 1), 'x');
  line += '\n';
  const std::int64_t lines = std::max<std::int64_t>(2, bytes / lineBytes);
  return Make("lines-" + std::to_string(lineBytes), lines * lineBytes,
              [&line](std::int64_t) { return line; });
}

std::string Logs::GrowingCopy(std::int64_t bytes) {
  const std::string path =
      (folder_ / ("grow-" + std::to_string(++copies_) + "-" + std::to_string(bytes) + ".log"))
          .string();
  std::filesystem::copy_file(Ascii(bytes), path, std::filesystem::copy_options::overwrite_existing);
  return path;
}

std::string Logs::FreshPath(const std::string& name) {
  std::filesystem::create_directories(folder_);
  return (folder_ / name).string();
}

bool AppendToFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << bytes;
  // Without the flush, a failed write of buffered bytes could show only when the stream closes,
  // after the result was taken.
  out.flush();
  return static_cast<bool>(out);
}

std::string SizeName(std::int64_t bytes) {
  if (bytes >= 1000 * kMegabyte && bytes % (1000 * kMegabyte) == 0) {
    return std::to_string(bytes / (1000 * kMegabyte)) + " GB";
  }
  if (bytes >= kMegabyte && bytes % kMegabyte == 0)
    return std::to_string(bytes / kMegabyte) + " MB";
  // The rest is rounded down: 2999 gives "2 KB", and 1500000, no whole number of megabytes, gives
  // "1500 KB".
  if (bytes < 1000) return std::to_string(bytes) + " B";
  return std::to_string(bytes / 1000) + " KB";
}

}  // namespace bench
