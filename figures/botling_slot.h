#pragma once
// One robot figure on the board. Every field is a signed 16-bit number, as in
// the rest of the program's state.
#include <array>
#include <cstdint>

namespace botnim {

struct BotlingSlot {
  std::int16_t x = 0;  // left edge, pixels
  std::int16_t y = 0;  // top edge (top of the head), pixels
  // 0 blowing up, 1 idle, 2 head to be redrawn and stepped toward head_target.
  std::int16_t state = 0;
  std::int16_t head_target = 0;
  std::int16_t head_frame = 0;
  std::int16_t right_arm_state = 0;  // 1 resting, 2 to be redrawn
  std::int16_t right_arm_frame = 0;
  std::int16_t left_arm_state = 0;  // 1 resting, 2 to be redrawn
  std::int16_t left_arm_frame = 0;
  std::int16_t blink_state = 0;  // 1 not blinking, 2 blink image drawn over the head
  std::int16_t blow_frame = 0;   // 0 to 5
  bool operator==(const BotlingSlot&) const = default;
};

constexpr int slot_count = 18;
// Slots 1-7 row 1, 8-12 row 2, 13-15 row 3, left to right; 16-18 the gunners
// of rows 1-3. Index 0 names no slot and is never used.
using SlotTable = std::array<BotlingSlot, slot_count + 1>;

constexpr int gunner_slot(int row) { return row + 15; }

}  // namespace botnim
