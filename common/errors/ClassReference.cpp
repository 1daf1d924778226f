#include "common/errors/ClassReference.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

// The last name of a qualified name: "a::(anonymous namespace)::T" gives "T". Scopes inside
// template arguments are left alone.
std::string_view WithoutScopes(std::string_view name) {
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '<' || c == '(') {
      ++depth;
    } else if (c == '>' || c == ')') {
      --depth;
    } else if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      start = i + 2;
      ++i;
    }
  }
  return name.substr(start);
}

}  // namespace

std::string TClass::Name() const {
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(info_->name(), nullptr, nullptr, &status), &std::free);
  if (status != 0 || !demangled) return info_->name();
  return std::string(WithoutScopes(demangled.get()));
}
