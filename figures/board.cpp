#include "figures/figures.h"
#include "figures/slot_template.h"
#include "machine/services.h"

namespace botnim {

namespace {

// A figure at rest: idle, not blinking, head and arms in their first poses.
// Every head_target starts at 0.
BotlingSlot resting_figure(std::int16_t x, std::int16_t y, std::int16_t head,
                           std::int16_t right_arm, std::int16_t left_arm) {
  return {.x = x,
          .y = y,
          .state = slot_state::idle,
          .head_target = 0,
          .head_frame = head,
          .right_arm_state = arm_state::resting,
          .right_arm_frame = right_arm,
          .left_arm_state = arm_state::resting,
          .left_arm_frame = left_arm,
          .blink_state = blink_state::open,
          .blow_frame = 0};
}

BotlingSlot botling_at(std::int16_t x, std::int16_t y) { return resting_figure(x, y, 2, 1, 8); }
BotlingSlot gunner_at(std::int16_t x, std::int16_t y) { return resting_figure(x, y, 4, 3, 6); }

// Where each row stands: its first botling's left edge and top, and its
// gunner's left edge; the botlings stand 32 pixels apart.
struct RowPlace {
  std::int16_t first_x;
  std::int16_t y;
  std::int16_t gunner_x;
};
constexpr std::array<RowPlace, row_count + 1> row_places = {{
    {0, 0, 0},
    {80, 20, 24},
    {128, 70, 32},
    {144, 120, 40},
}};
constexpr std::int16_t botling_spacing = 32;

SlotTable make_template() {
  SlotTable table{};
  for (int row = 1; row <= row_count; ++row) {
    const RowPlace& place = row_places[static_cast<std::size_t>(row)];
    for (int k = 0; k < row_size[static_cast<std::size_t>(row)]; ++k)
      table[static_cast<std::size_t>(first_slot_of_row(row) + k)] =
          botling_at(static_cast<std::int16_t>(place.first_x + k * botling_spacing), place.y);
    table[static_cast<std::size_t>(gunner_slot(row))] = gunner_at(place.gunner_x, place.y);
  }
  return table;
}

}  // namespace

const SlotTable slot_template = make_template();

void draw_figure(const BotlingSlot& slot, const SpriteStore& sprites) {
  put_image(slot.x, slot.y, sprites.head_frames.at(static_cast<std::size_t>(slot.head_frame)),
            ImageAction::copy);
  put_image(slot.x, slot.y + 18, sprites.body_image, ImageAction::copy);
  put_image(slot.x + 16, slot.y + 18,
            sprites.arm_frames.at(static_cast<std::size_t>(slot.right_arm_frame)),
            ImageAction::copy);
  put_image(slot.x, slot.y + 18,
            sprites.arm_frames.at(static_cast<std::size_t>(slot.left_arm_frame)),
            ImageAction::copy);
}

void set_up_board(SlotTable& slots, const SpriteStore& sprites) {
  slots = slot_template;
  for (std::size_t k = 1; k <= slot_count; ++k) draw_figure(slots[k], sprites);
}

}  // namespace botnim
