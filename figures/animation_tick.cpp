#include "figures/figures.h"
#include "platform/services.h"
#include "shell/program_state.h"

namespace botnim {

namespace {

// A chance of one in m: one draw tested for divisibility.
bool one_chance_in(int m) { return random_number() % m == 0; }

std::int16_t draw_below(int n) { return static_cast<std::int16_t>(random_number() % n); }

// Pass 1 for one slot: what changes in this tick.
void decide(BotlingSlot& slot, bool excluded) {
  if (slot.state == 0) {
    if (slot.blow_frame != 5) ++slot.blow_frame;
    return;
  }
  if (slot.state == 1 && !excluded && one_chance_in(15)) {
    slot.head_target = draw_below(7);
    slot.state = 2;
  }
  if (slot.right_arm_state == 1 && !excluded && one_chance_in(37)) {
    slot.right_arm_frame = draw_below(4);
    slot.right_arm_state = 2;
  }
  if (slot.left_arm_state == 1 && !excluded && one_chance_in(37)) {
    slot.left_arm_frame = static_cast<std::int16_t>(draw_below(4) + 5);
    slot.left_arm_state = 2;
  }
  if (!excluded) {
    if (slot.blink_state == 1) {
      if (one_chance_in(15)) slot.blink_state = 2;
    } else {
      // The blink was shown in the last tick: end it by redrawing the head.
      slot.blink_state = 1;
      slot.state = 2;
    }
  }
}

// Pass 2 for one slot: draw what pass 1 decided, head first and blink last.
void draw(BotlingSlot& slot) {
  const SpriteStore& sprites = program.sprites;
  auto image = [](const auto& table, std::int16_t index) -> const ImageBuffer& {
    return table[static_cast<std::size_t>(index)];
  };
  if (slot.state == 0) {
    if (slot.blow_frame == 5)
      put_image(slot.x, slot.y, image(sprites.blow_frames, 5), ImageAction::copy);
    else
      put_image(slot.x, slot.y, image(sprites.blow_frames, slot.blow_frame),
                ImageAction::exclusive_or);
    return;
  }
  if (slot.state == 2) {
    put_image(slot.x, slot.y, image(sprites.head_frames, slot.head_frame), ImageAction::copy);
    if (slot.head_target == slot.head_frame)
      slot.state = 1;
    else if (slot.head_target > slot.head_frame)
      ++slot.head_frame;
    else
      --slot.head_frame;
  }
  if (slot.right_arm_state == 2) {
    put_image(slot.x + 16, slot.y + 18, image(sprites.arm_frames, slot.right_arm_frame),
              ImageAction::copy);
    slot.right_arm_state = 1;
  }
  if (slot.left_arm_state == 2) {
    put_image(slot.x, slot.y + 18, image(sprites.arm_frames, slot.left_arm_frame),
              ImageAction::copy);
    slot.left_arm_state = 1;
  }
  if (slot.blink_state == 2)
    put_image(slot.x, slot.y, image(sprites.blink_frames, slot.head_frame), ImageAction::copy);
}

}  // namespace

void animation_tick(std::int16_t first, std::int16_t last, std::int16_t excluded) {
  // Slot numbers outside 1..18 name no figure.
  const int from = first < 1 ? 1 : first;
  const int to = last > slot_count ? slot_count : last;
  for (int k = from; k <= to; ++k)
    decide(program.slots[static_cast<std::size_t>(k)], k == excluded);
  for (int k = from; k <= to; ++k) draw(program.slots[static_cast<std::size_t>(k)]);
  busy_delay(tick_count);
}

void busy_delay(std::int16_t n) {
  // n rounds of delay_count empty steps, both counts tested as signed numbers.
  const std::int64_t rounds = n > 0 ? n : 0;
  const std::int64_t steps = program.delay_count > 0 ? program.delay_count : 0;
  wait_empty_steps(rounds * steps);
}

}  // namespace botnim
