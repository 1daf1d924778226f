#include "tests/support/ScopedEnvironment.h"

#include <cstdlib>
#include <ranges>

namespace testing_support {
namespace {

void Put(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

}  // namespace

ScopedEnvironment::~ScopedEnvironment() {
  // Newest first, so a variable set twice ends with the value it had before the first.
  for (const auto& [name, value] : std::views::reverse(saved_)) Put(name, value);
}

void ScopedEnvironment::Set(const std::string& name, const std::optional<std::string>& value) {
  const char* old = std::getenv(name.c_str());
  saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  Put(name, value);
}

}  // namespace testing_support
