/*
 * Moves the delay by a step that depends on its size and the marker by one, each stopping at its
 * own end.
 */
#include "shell/speed_setting.h"

#include <cstdint>

namespace botnim {

void speed_up(std::int16_t& delay, std::int16_t& mark) {
  if (mark < last_speed_mark) ++mark;
  // 2000 drops by 1000 to 1000, which then drops by 100 to 900.
  const int step = delay > 1000 ? 1000 : delay > 100 ? 100 : delay > 10 ? 10 : 1;
  // A delay of 1 or below (0 or negative from the file) becomes 1.
  delay =
      delay > fastest_delay_count ? static_cast<std::int16_t>(delay - step) : fastest_delay_count;
}

void slow_down(std::int16_t& delay, std::int16_t& mark) {
  if (mark > first_speed_mark) --mark;
  const int step = delay >= 1000 ? 1000 : delay >= 100 ? 100 : delay >= 10 ? 10 : 1;
  if (delay < slowest_delay_count) {
    // Added as int because 31999 + 1000 exceeds a signed 16-bit word; the clamp then gives 32000.
    const int slower = delay + step;
    delay = static_cast<std::int16_t>(slower > slowest_delay_count ? slowest_delay_count : slower);
  } else {
    delay = slowest_delay_count;
  }
}

}  // namespace botnim
