/*
 * Counts matches on a worker thread and keeps the result as a list of steps, each a position with
 * the matches before it, so that a later start resumes from the last one. The worker and the
 * readers share the list and the done flag under the mutex. Start, ForgetFrom and Reset join the
 * worker before they take the mutex: it needs that mutex to report a step, so joining while
 * holding it could deadlock.
 */
#include "toolkit/core/MatchCounter.h"

#include <algorithm>

namespace toolkit {

MatchCounter::~MatchCounter() { Stop(); }

void MatchCounter::Start(std::shared_ptr<const TextFinder> finder, TextPieces text) {
  Stop();
  if (finder != finder_) {
    Reset();
    finder_ = finder;
  }
  if (!finder_ || !finder_->Usable()) return;
  std::pair<std::size_t, std::size_t> from;
  {
    const std::lock_guard lock(mutex_);
    if (done_) return;
    from = steps_.back();
  }
  // Cleared only after Stop() has joined the old thread; left true, it would end the new run at
  // once.
  cancel_ = false;
  worker_ = std::thread(&MatchCounter::Run, this, finder_, text, from.first, from.second);
}

void MatchCounter::Run(std::shared_ptr<const TextFinder> finder, TextPieces text, std::size_t from,
                       std::size_t countBefore) {
  const SearchText search(text);
  const auto result = finder->Count(search, from, text.Size(), countBefore, &cancel_,
                                    [this](std::size_t at, std::size_t count) {
                                      const std::lock_guard lock(mutex_);
                                      // Only a position beyond the last step is added, which keeps
                                      // the list rising for StepBefore's binary search.
                                      if (at > steps_.back().first) steps_.emplace_back(at, count);
                                    });
  // Steps already reported stay, so the next start loses at most the work behind the last of them.
  if (result.cancelled) return;
  const std::lock_guard lock(mutex_);
  if (result.resumeAt > steps_.back().first) steps_.emplace_back(result.resumeAt, result.count);
  done_ = true;
}

void MatchCounter::Stop() noexcept {
  if (!worker_.joinable()) return;
  cancel_ = true;
  worker_.join();
}

// With steps at 0, 100 and 200, a change at 150 drops only 200, and the next count resumes at 100.
void MatchCounter::ForgetFrom(std::size_t pos) {
  Stop();
  const std::lock_guard lock(mutex_);
  // A step at `pos` stands before the change and stays.
  while (steps_.size() > 1 && steps_.back().first > pos) steps_.pop_back();
  done_ = false;
}

void MatchCounter::Reset() noexcept {
  Stop();
  const std::lock_guard lock(mutex_);
  steps_.assign(1, {0, 0});
  done_ = false;
  finder_.reset();
}

MatchCounter::Progress MatchCounter::Current() const {
  const std::lock_guard lock(mutex_);
  return {steps_.back().second, steps_.back().first, done_};
}

std::pair<std::size_t, std::size_t> MatchCounter::StepBefore(std::size_t pos) const {
  const std::lock_guard lock(mutex_);
  // Finds the first step beyond `pos`. The step at 0 is never beyond it, so there is always one in
  // front to return.
  const auto it =
      std::upper_bound(steps_.begin(), steps_.end(), pos,
                       [](std::size_t p, const std::pair<std::size_t, std::size_t>& step) {
                         return p < step.first;
                       });
  return *(it - 1);
}

}  // namespace toolkit
