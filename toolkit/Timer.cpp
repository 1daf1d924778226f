#include "toolkit/Timer.h"

#include <QTimer>
#include <algorithm>
#include <limits>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "toolkit/Application.h"

namespace toolkit {
// QTimer counts in int milliseconds; longer periods run as a chain of slices.
std::uint32_t TTimer::longestSlice_ = std::numeric_limits<int>::max();

void TTimer::SetLongestSlice(std::uint32_t milliseconds) noexcept {
  longestSlice_ = std::clamp<std::uint32_t>(milliseconds, 1, std::numeric_limits<int>::max());
}

TTimer::TTimer(QObject* owner) : QObject(owner), timer_(new QTimer(this)) {
  // Coarse timers may shift a wait by a twentieth of the period; ticks keep to the period.
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, [this] { Fire(); });
}

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Restart();
}

void TTimer::SetInterval(std::uint32_t milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  Restart();
}

void TTimer::Restart() {
  timer_->stop();
  remainingMs_ = 0;
  if (!enabled_ || interval_ == 0) return;
  remainingMs_ = interval_;
  ArmNextSlice();
}

void TTimer::ArmNextSlice() {
  const std::uint64_t slice = std::min<std::uint64_t>(remainingMs_, longestSlice_);
  remainingMs_ -= slice;
  // A period that fits in one slice repeats by itself; a longer one is armed slice by slice.
  timer_->setSingleShot(interval_ > longestSlice_);
  timer_->start(static_cast<int>(slice));
  if (!timer_->isActive()) {
    enabled_ = false;
    throw Exception(platform::Utf8ToAnsi("タイマーを取得できません"));
  }
}

void TTimer::Fire() {
  TApplication& application = TApplication::Instance();
  if (remainingMs_ > 0) {  // Part of a long period is still to run.
    application.Guard([this] { ArmNextSlice(); });
    return;
  }
  if (interval_ > longestSlice_) {
    application.Guard([this] {
      remainingMs_ = interval_;
      ArmNextSlice();
    });
  }
  // A copy, so that a handler that replaces OnTimer or ends the timer's owner stays valid.
  const std::function<void()> handler = OnTimer;
  if (handler) application.Guard(handler);
}

}  // namespace toolkit
