#include "shell/speed_setting.h"

#include <cstdint>

namespace botnim {

namespace {

constexpr std::int16_t fastest_delay = 1;
constexpr std::int16_t slowest_delay = 32000;
constexpr std::int16_t first_mark = 1;
constexpr std::int16_t last_mark = 59;

}  // namespace

void speed_up(std::int16_t& delay, std::int16_t& mark) {
  if (mark < last_mark) ++mark;
  const int step = delay > 1000 ? 1000 : delay > 100 ? 100 : delay > 10 ? 10 : 1;
  // A delay of 1 or below (0 or negative from the file) becomes 1.
  delay = delay > fastest_delay ? static_cast<std::int16_t>(delay - step) : fastest_delay;
}

void slow_down(std::int16_t& delay, std::int16_t& mark) {
  if (mark > first_mark) --mark;
  const int step = delay >= 1000 ? 1000 : delay >= 100 ? 100 : delay >= 10 ? 10 : 1;
  if (delay < slowest_delay) {
    const int slower = delay + step;
    delay = static_cast<std::int16_t>(slower > slowest_delay ? slowest_delay : slower);
  } else {
    delay = slowest_delay;
  }
}

}  // namespace botnim
