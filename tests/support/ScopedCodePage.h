#pragma once

#include "platform/CodePage.h"

namespace testing_support {

// Makes a code page active for one test and restores the previous one.
class ScopedCodePage {
 public:
  explicit ScopedCodePage(unsigned codePage) : previous_(platform::ActiveCodePage()) {
    platform::SetActiveCodePage(codePage);
  }
  ~ScopedCodePage() { platform::SetActiveCodePage(previous_); }
  ScopedCodePage(const ScopedCodePage&) = delete;
  ScopedCodePage& operator=(const ScopedCodePage&) = delete;

 private:
  unsigned previous_;
};

}  // namespace testing_support
