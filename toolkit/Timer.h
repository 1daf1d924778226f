#pragma once

#include <QObject>
#include <cstdint>
#include <functional>

class QTimer;

namespace toolkit {

// A timer with the semantics the forms rely on: off at creation with 1000 ms; switching on a
// timer that is on changes nothing; giving it the period it has does nothing, a different one
// restarts a running timer; period 0 gives no ticks; the period is an unsigned 32-bit count of
// milliseconds, also beyond Qt's int range. Each tick runs OnTimer through the application's
// guard.
class TTimer : public QObject {
 public:
  explicit TTimer(QObject* owner);
  ~TTimer() override;

  bool Enabled() const noexcept { return enabled_; }
  void SetEnabled(bool enabled);

  std::uint32_t Interval() const noexcept { return interval_; }
  void SetInterval(std::uint32_t milliseconds);

  std::function<void()> OnTimer;

  // The longest single wait handed to the underlying QTimer (Qt's int range); a longer period
  // is a chain of such waits. Tests shorten it to see the chain at work.
  static std::uint32_t LongestSlice() noexcept { return longestSlice_; }
  static void SetLongestSlice(std::uint32_t milliseconds) noexcept;

 private:
  void Restart();
  void ArmNextSlice();
  void Fire();

  bool enabled_ = false;
  std::uint32_t interval_ = 1000;
  std::uint64_t remainingMs_ = 0;
  QTimer* timer_;
  static std::uint32_t longestSlice_;
};

}  // namespace toolkit
