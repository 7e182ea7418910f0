#pragma once
// The menu's speed setting: "+" and "-" move both delay_count (the inner
// count of every pause) and speed_mark (the marker under the ruler). The two
// are separate counters; nothing makes one follow the other.
//
// From 32000 the delay runs down a ladder of 59 rungs (32000, 31000 ... 1000,
// 900 ... 100, 90 ... 10, 9 ... 1). Faster picks its step with greater-than
// and slower with greater-or-equal, so on the ladder each step is undone
// exactly by the opposite key; a value off the ladder stays off it.
#include <cstdint>

namespace botnim {

// The ladder's ends. A run starts at the slowest, and so does a run without
// CONFIG.BOT.
constexpr std::int16_t fastest_delay_count = 1;
constexpr std::int16_t slowest_delay_count = 32000;
constexpr std::int16_t first_speed_mark = 1;
constexpr std::int16_t last_speed_mark = 59;

// "+": toward delay_count 1 and speed_mark 59.
void speed_up(std::int16_t& delay_count, std::int16_t& speed_mark);
// "-": toward delay_count 32000 and speed_mark 1.
void slow_down(std::int16_t& delay_count, std::int16_t& speed_mark);

}  // namespace botnim
