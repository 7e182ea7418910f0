#include "figures/figures.h"
#include "machine/services.h"

namespace botnim {

namespace {

// A chance of one in m: one draw tested for divisibility.
bool one_chance_in(int m) { return random_number() % m == 0; }

std::int16_t draw_below(int n) { return static_cast<std::int16_t>(random_number() % n); }

// Pass 1 for one slot: what changes in this tick.
void decide(BotlingSlot& slot, bool excluded) {
  if (slot.state == slot_state::blowing_up) {
    if (slot.blow_frame != 5) ++slot.blow_frame;
    return;
  }
  if (slot.state == slot_state::idle && !excluded && one_chance_in(15)) {
    slot.head_target = draw_below(7);
    slot.state = slot_state::turning_head;
  }
  if (slot.right_arm_state == arm_state::resting && !excluded && one_chance_in(37)) {
    slot.right_arm_frame = draw_below(4);
    slot.right_arm_state = arm_state::to_redraw;
  }
  if (slot.left_arm_state == arm_state::resting && !excluded && one_chance_in(37)) {
    slot.left_arm_frame = static_cast<std::int16_t>(draw_below(4) + 5);
    slot.left_arm_state = arm_state::to_redraw;
  }
  if (!excluded) {
    if (slot.blink_state == blink_state::open) {
      if (one_chance_in(15)) slot.blink_state = blink_state::shut;
    } else {
      // The blink was shown in the last tick: end it by redrawing the head.
      slot.blink_state = blink_state::open;
      slot.state = slot_state::turning_head;
    }
  }
}

// Pass 2 for one slot: draw what pass 1 decided, head first and blink last.
void draw(BotlingSlot& slot, const SpriteStore& sprites) {
  auto image = [](const auto& table, std::int16_t index) -> const ImageBuffer& {
    return table[static_cast<std::size_t>(index)];
  };
  if (slot.state == slot_state::blowing_up) {
    if (slot.blow_frame == 5)
      put_image(slot.x, slot.y, image(sprites.blow_frames, 5), ImageAction::copy);
    else
      put_image(slot.x, slot.y, image(sprites.blow_frames, slot.blow_frame),
                ImageAction::exclusive_or);
    return;
  }
  if (slot.state == slot_state::turning_head) {
    put_image(slot.x, slot.y, image(sprites.head_frames, slot.head_frame), ImageAction::copy);
    if (slot.head_target == slot.head_frame)
      slot.state = slot_state::idle;
    else if (slot.head_target > slot.head_frame)
      ++slot.head_frame;
    else
      --slot.head_frame;
  }
  if (slot.right_arm_state == arm_state::to_redraw) {
    put_image(slot.x + 16, slot.y + 18, image(sprites.arm_frames, slot.right_arm_frame),
              ImageAction::copy);
    slot.right_arm_state = arm_state::resting;
  }
  if (slot.left_arm_state == arm_state::to_redraw) {
    put_image(slot.x, slot.y + 18, image(sprites.arm_frames, slot.left_arm_frame),
              ImageAction::copy);
    slot.left_arm_state = arm_state::resting;
  }
  if (slot.blink_state == blink_state::shut)
    put_image(slot.x, slot.y, image(sprites.blink_frames, slot.head_frame), ImageAction::copy);
}

}  // namespace

void animation_tick(FigureStage& stage, std::int16_t first, std::int16_t last,
                    std::int16_t excluded) {
  // Slot numbers outside 1..18 name no figure.
  const int from = first < 1 ? 1 : first;
  const int to = last > slot_count ? slot_count : last;
  for (int k = from; k <= to; ++k) decide(stage.slots[static_cast<std::size_t>(k)], k == excluded);
  for (int k = from; k <= to; ++k) draw(stage.slots[static_cast<std::size_t>(k)], stage.sprites);
  busy_delay(stage.delay_count, tick_count);
}

void busy_delay(std::int16_t delay_count, std::int16_t n) {
  // n rounds of delay_count empty steps, both counts tested as signed numbers.
  const std::int64_t rounds = n > 0 ? n : 0;
  const std::int64_t steps = delay_count > 0 ? delay_count : 0;
  wait_empty_steps(rounds * steps);
}

}  // namespace botnim
