#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/MappedBytes.h"

namespace bench {

// The floor of a reload that finds the log grew: the exact check that the file still begins
// with the log as it was. The check reads the file in pieces of 1 MiB into a buffer on the
// boundary the system copies to fastest, and compares each with a copy of the log held in
// mapped memory with big pages, as the view holds its text.
class ExactCheck {
 public:
  // Holds a copy of the log as it is now.
  explicit ExactCheck(const std::string& path);

  // Reads the file and tells whether it is the held copy followed by `grownBytes` more.
  bool GrewBy(const std::string& path, std::size_t grownBytes) const;

  // The held copy grows as the log did.
  void Append(std::string_view bytes) { held_.append(bytes); }

 private:
  platform::MappedBytes held_;
};

}  // namespace bench
