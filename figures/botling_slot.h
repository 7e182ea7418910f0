#pragma once
// One robot figure on the board. Every field is a signed 16-bit number, as in
// the rest of the program's state.
#include <array>
#include <cstdint>

namespace botnim {

// The values of a slot's state fields.
namespace slot_state {
inline constexpr std::int16_t blowing_up = 0;
inline constexpr std::int16_t idle = 1;
inline constexpr std::int16_t turning_head =
    2;  // head to be redrawn and stepped toward head_target
}  // namespace slot_state
namespace arm_state {
inline constexpr std::int16_t resting = 1;
inline constexpr std::int16_t to_redraw = 2;
}  // namespace arm_state
namespace blink_state {
inline constexpr std::int16_t open = 1;
inline constexpr std::int16_t shut = 2;  // the blink image is drawn over the head
}  // namespace blink_state

struct BotlingSlot {
  std::int16_t x = 0;  // left edge, pixels
  std::int16_t y = 0;  // top edge (top of the head), pixels
  std::int16_t state = slot_state::blowing_up;
  std::int16_t head_target = 0;
  std::int16_t head_frame = 0;
  std::int16_t right_arm_state = 0;  // arm_state
  std::int16_t right_arm_frame = 0;
  std::int16_t left_arm_state = 0;  // arm_state
  std::int16_t left_arm_frame = 0;
  std::int16_t blink_state = 0;  // blink_state
  std::int16_t blow_frame = 0;   // 0 to 5
  bool operator==(const BotlingSlot&) const = default;
};

constexpr int slot_count = 18;
// Slots 1-7 row 1, 8-12 row 2, 13-15 row 3, left to right; 16-18 the gunners
// of rows 1-3. Index 0 names no slot and is never used.
using SlotTable = std::array<BotlingSlot, slot_count + 1>;

constexpr int gunner_slot(int row) { return row + 15; }

}  // namespace botnim
