// One attempted move played out by the gunner of its row: a look along the
// row, then either the accept gesture, the raised gun, a dashed shot at every
// botling taken and the lowered gun, or the refusal gesture.
#include <array>
#include <span>

#include "figures/figures.h"
#include "game/game.h"
#include "platform/services.h"
#include "shell/program_state.h"
#include "sound/speaker_effects.h"

namespace botnim {

namespace {

constexpr std::int16_t all_first = 1;
constexpr std::int16_t all_last = 18;
constexpr std::int16_t nobody = 0;

// Head poses of the gunner.
constexpr std::int16_t head_down_row = 6;  // looking along its row
constexpr std::int16_t head_ahead = 3;     // looking at the player
constexpr std::array<std::int16_t, 4> nod_frames = {7, 3, 8, 3};
constexpr std::array<std::int16_t, 6> shake_frames = {2, 3, 4, 4, 3, 2};

// The gun arm and the shot, relative to the gunner's corner.
constexpr int gun_arm_dx = 16;
constexpr int gun_arm_dy = 18;
constexpr int muzzle_dx = 38;
constexpr int shot_dy = 19;
constexpr int aim_dx = 11;  // the shot ends 11 pixels into the target
constexpr int dash_spacing = 8;
constexpr int dash_length = 3;  // a dash covers x .. x + 3

constexpr int shot_colour = 3;
constexpr int erase_colour = 0;
constexpr std::int16_t burst_effect = 2;
constexpr std::int16_t sweep_effect = 1;

BotlingSlot& slot(int number) { return program.slots[static_cast<std::size_t>(number)]; }

void tick(std::int16_t excluded) { animation_tick(all_first, all_last, excluded); }

void draw_head(const BotlingSlot& gunner, std::int16_t frame) {
  put_image(gunner.x, gunner.y, program.sprites.head_frames[static_cast<std::size_t>(frame)],
            ImageAction::copy);
  busy_delay(tick_count);
}

void draw_gun_arm(const BotlingSlot& gunner, std::size_t frame) {
  put_image(gunner.x + gun_arm_dx, gunner.y + gun_arm_dy, program.sprites.fire_frames[frame],
            ImageAction::copy);
}

// Turns the gunner's head toward `target` over six ticks that leave it free
// to blink or move an arm.
void turn_head(std::int16_t gunner_number, std::int16_t target) {
  BotlingSlot& gunner = slot(gunner_number);
  gunner.head_target = target;
  for (int i = 0; i < 6; ++i) {
    gunner.state = 2;
    tick(nobody);
  }
}

// Three passes of the gesture, or four when the fourth draw is odd; a fresh
// draw comes before every pass, the one that stops the gesture included.
void gesture(std::int16_t gunner_number, std::span<const std::int16_t> frames) {
  for (int passes = 0; passes < random_number() % 2 + 3; ++passes) {
    for (const std::int16_t frame : frames) {
      BotlingSlot& gunner = slot(gunner_number);
      gunner.blink_state = 1;
      gunner.head_frame = frame;
      gunner.state = 2;
      tick(gunner_number);
    }
  }
}

void pause_without_blink(std::int16_t gunner_number) {
  slot(gunner_number).blink_state = 1;
  for (int i = 0; i < 4; ++i) tick(gunner_number);
}

void opening_look(std::int16_t gunner_number) {
  turn_head(gunner_number, head_down_row);
  draw_head(slot(gunner_number), head_down_row);
  for (int i = 0; i < 6; ++i) tick(gunner_number);
  turn_head(gunner_number, head_ahead);
  draw_head(slot(gunner_number), head_ahead);
}

void fire_at(std::int16_t gunner_number, std::int16_t target_number) {
  const BotlingSlot& gunner = slot(gunner_number);
  BotlingSlot& target = slot(target_number);
  target.state = 0;
  slot(gunner_number).blink_state = 1;
  set_draw_colour(shot_colour);
  const int aim_x = target.x + aim_dx;
  for (int x = gunner.x + muzzle_dx; x < aim_x; x += dash_spacing) {
    move_to(x + dash_length, gunner.y + shot_dy);
    line_to(x, target.y + shot_dy);
  }
  play_burst(burst_effect);
  tick(gunner_number);
  set_draw_colour(erase_colour);
  play_sweep(sweep_effect);
  move_to(gunner.x + muzzle_dx, gunner.y + shot_dy);
  line_to(aim_x, target.y + shot_dy);
}

// The slot after each row's last botling, and how many botlings the row has room for.
constexpr std::array<int, 4> slot_after_row = {0, 8, 13, 16};
constexpr std::array<int, 4> row_capacity = {0, 7, 5, 3};

// The first botling a row still holds: the row keeps its highest-numbered slots.
std::int16_t first_standing_slot(std::int16_t row, std::int16_t count) {
  return static_cast<std::int16_t>(slot_after_row[static_cast<std::size_t>(row)] - count);
}

void carry_out(std::int16_t gunner_number, RowRecord& record) {
  TurnState& turn = program.turn;
  gesture(gunner_number, nod_frames);

  // Raise the gun while the head turns back down the row.
  slot(gunner_number).head_target = head_down_row;
  for (std::size_t frame = 0; frame < 6; ++frame) {
    slot(gunner_number).state = 2;
    draw_gun_arm(slot(gunner_number), frame);
    tick(gunner_number);
  }
  draw_head(slot(gunner_number), head_down_row);
  pause_without_blink(gunner_number);

  const std::int16_t first_target = first_standing_slot(turn.chosen_row, record.count);
  for (int k = 0; k < turn.take_count; ++k)
    fire_at(gunner_number, static_cast<std::int16_t>(first_target + k));
  pause_without_blink(gunner_number);

  // Lower the gun while the head turns back to the player.
  slot(gunner_number).head_target = head_ahead;
  for (std::size_t frame = 6; frame-- > 0;) {
    slot(gunner_number).state = 2;
    draw_gun_arm(slot(gunner_number), frame);
    tick(nobody);
  }
  draw_head(slot(gunner_number), head_ahead);

  record.count = static_cast<std::int16_t>(record.count - turn.take_count);
  turn.move_done = 1;
}

void refuse(std::int16_t gunner_number) {
  gesture(gunner_number, shake_frames);
  BotlingSlot& gunner = slot(gunner_number);
  gunner.head_frame = 2;
  for (int i = 0; i < 4; ++i) {
    gunner.state = 2;
    gunner.head_target = head_ahead;
    tick(nobody);
  }
  program.turn.move_done = 0;
}

}  // namespace

void run_firing_sequence() {
  TurnState& turn = program.turn;
  // A row that is not on the board has no gunner to answer it.
  if (turn.chosen_row < 1 || turn.chosen_row > 3) {
    turn.move_done = 0;
    return;
  }
  const auto gunner_number = static_cast<std::int16_t>(gunner_slot(turn.chosen_row));
  RowRecord& record = program.rows[static_cast<std::size_t>(turn.chosen_row)];

  opening_look(gunner_number);

  // A take of less than one would leave the row as it is (or grow it), and a
  // count beyond the row's room names no botling to shoot at: both are refused
  // like a take the row cannot satisfy.
  const std::int16_t standing = record.count;
  const bool legal = standing != 0 && turn.take_count <= standing && turn.take_count >= 1 &&
                     standing <= row_capacity[static_cast<std::size_t>(turn.chosen_row)];
  if (legal)
    carry_out(gunner_number, record);
  else
    refuse(gunner_number);
}

}  // namespace botnim
