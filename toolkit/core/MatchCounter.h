#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "toolkit/core/TextFinder.h"
#include "toolkit/core/TextPieces.h"

namespace toolkit {

// Counts a finder's matches on a thread of its own, reading the text in place. The text must
// not change while it runs: Stop() first (it gives up within a step of TextFinder::kCountStep
// bytes), change the text, ForgetFrom() where it changed, then Start() again, which counts only
// from the last step before the change. What has been counted is readable at any time.
class MatchCounter {
 public:
  MatchCounter() = default;
  ~MatchCounter();
  MatchCounter(const MatchCounter&) = delete;
  MatchCounter& operator=(const MatchCounter&) = delete;

  // Counts `finder`'s matches in `text` from where the count stands. A new finder starts over.
  void Start(std::shared_ptr<const TextFinder> finder, TextPieces text);
  // Stops the thread and waits for it.
  void Stop() noexcept;
  // The text changed from `pos` on: counts behind it are forgotten.
  void ForgetFrom(std::size_t pos);
  // Forgets everything, the finder too.
  void Reset() noexcept;

  struct Progress {
    std::size_t count = 0;  // matches before `reached`
    std::size_t reached = 0;
    bool done = false;
  };
  Progress Current() const;
  // The last step at or before `pos`: where it stands and the matches before it.
  std::pair<std::size_t, std::size_t> StepBefore(std::size_t pos) const;

 private:
  void Run(std::shared_ptr<const TextFinder> finder, TextPieces text, std::size_t from,
           std::size_t countBefore);

  std::thread worker_;
  std::atomic<bool> cancel_{false};
  std::shared_ptr<const TextFinder> finder_;
  mutable std::mutex mutex_;
  // (where a step stands, matches before it), rising; the first is (0, 0).
  std::vector<std::pair<std::size_t, std::size_t>> steps_{{0, 0}};
  bool done_ = false;
};

}  // namespace toolkit
