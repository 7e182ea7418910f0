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

// The board: three rows of 7, 5 and 3 botlings, top to bottom, and a gunner
// at the left end of each. Slots are numbered from 1: the botlings of row 1,
// then of rows 2 and 3, left to right (1-7, 8-12, 13-15), then the gunners of
// rows 1-3 (16-18). Index 0 names no row and no slot.
inline constexpr int row_count = 3;
inline constexpr std::array<std::int16_t, row_count + 1> row_size = {0, 7, 5, 3};
inline constexpr std::int16_t largest_row = 7;

constexpr int first_slot_of_row(int row) {
  int slot = 1;
  for (int r = 1; r < row; ++r) slot += row_size[static_cast<std::size_t>(r)];
  return slot;
}
// The slot after a row's last botling.
constexpr int slot_after_row(int row) {
  return first_slot_of_row(row) + row_size[static_cast<std::size_t>(row)];
}
inline constexpr int botling_count = slot_after_row(row_count) - 1;
constexpr int gunner_slot(int row) { return botling_count + row; }
inline constexpr int first_gunner_slot = gunner_slot(1);
inline constexpr int slot_count = gunner_slot(row_count);

using SlotTable = std::array<BotlingSlot, slot_count + 1>;

}  // namespace botnim
