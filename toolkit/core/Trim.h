#pragma once

#include <string_view>

namespace toolkit {

// The text without the bytes 0 to 32 (control characters and the blank) at either end. Trail
// bytes of double-byte characters never lie in that range, so this is safe under every code page.
inline std::string_view TrimControlBytes(std::string_view text) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace toolkit
