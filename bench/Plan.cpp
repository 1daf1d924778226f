/*
 * Turns the two flags into a run's sizes, replacing defaults only where a flag asks for it.
 */
#include "bench/Plan.h"

namespace bench {

Plan Plan::Make(bool smoke, bool big) {
  Plan plan;
  plan.smoke = smoke;
  // Smoke wins when both flags are set.
  plan.big = big && !smoke;
  if (plan.big) {
    plan.beyondFourGigabytes = {4400 * kMegabyte, 8800 * kMegabyte};
    plan.grownFromEmpty = 1000 * kMegabyte;
  }
  if (smoke) {
    plan.large = 2 * kMegabyte;
    plan.small = kMegabyte / 2;
    plan.singleLine = kMegabyte;
    plan.rotated = 2 * kMegabyte;
    plan.lineLengths = {100, 2000, 8000, 100 * 1000};
    plan.grownFromEmpty = 3 * kMegabyte;
    // At this rate the 3 MB take 1.5 s to write.
    plan.growthPerSecond = 2 * kMegabyte;
  }
  return plan;
}

}  // namespace bench
