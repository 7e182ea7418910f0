// One attempted move played out by the gunner of its row: a look along the
// row, then either the accept gesture, the raised gun, a dashed shot at every
// botling taken and the lowered gun, or the refusal gesture.
#include <array>
#include <span>

#include "figures/figures.h"
#include "game/game.h"
#include "machine/services.h"
#include "sound/speaker_effects.h"

namespace botnim {

namespace {

constexpr std::int16_t all_first = 1;
constexpr std::int16_t all_last = slot_count;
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

// The sequence of one move: the gunner's slot number and what it works on.
struct Sequence {
  GameTable& table;
  std::int16_t gunner_number;

  BotlingSlot& slot(int number) { return table.figures.slots[static_cast<std::size_t>(number)]; }
  BotlingSlot& gunner() { return slot(gunner_number); }
  void tick(std::int16_t excluded) { animation_tick(table.figures, all_first, all_last, excluded); }
  bool sound_on() const { return table.options.sound_on == 1; }

  void draw_head(std::int16_t frame) {
    const BotlingSlot& g = gunner();
    put_image(g.x, g.y, table.figures.sprites.head_frames[static_cast<std::size_t>(frame)],
              ImageAction::copy);
    busy_delay(table.figures.delay_count, tick_count);
  }
  void draw_gun_arm(std::size_t frame) {
    const BotlingSlot& g = gunner();
    put_image(g.x + gun_arm_dx, g.y + gun_arm_dy, table.figures.sprites.fire_frames[frame],
              ImageAction::copy);
  }
};

// Turns the gunner's head toward `target` over six ticks that leave it free
// to blink or move an arm.
void turn_head(Sequence& s, std::int16_t target) {
  BotlingSlot& gunner = s.gunner();
  gunner.head_target = target;
  for (int i = 0; i < 6; ++i) {
    gunner.state = slot_state::turning_head;
    s.tick(nobody);
  }
}

// Three passes of the gesture, or four when the fourth draw is odd; a fresh
// draw comes before every pass, the one that stops the gesture included.
void gesture(Sequence& s, std::span<const std::int16_t> frames) {
  for (int passes = 0; passes < random_number() % 2 + 3; ++passes) {
    for (const std::int16_t frame : frames) {
      BotlingSlot& gunner = s.gunner();
      gunner.blink_state = blink_state::open;
      gunner.head_frame = frame;
      gunner.state = slot_state::turning_head;
      s.tick(s.gunner_number);
    }
  }
}

void pause_without_blink(Sequence& s) {
  s.gunner().blink_state = blink_state::open;
  for (int i = 0; i < 4; ++i) s.tick(s.gunner_number);
}

void opening_look(Sequence& s) {
  turn_head(s, head_down_row);
  s.draw_head(head_down_row);
  for (int i = 0; i < 6; ++i) s.tick(s.gunner_number);
  turn_head(s, head_ahead);
  s.draw_head(head_ahead);
}

void fire_at(Sequence& s, std::int16_t target_number) {
  const BotlingSlot& gunner = s.gunner();
  BotlingSlot& target = s.slot(target_number);
  target.state = slot_state::blowing_up;
  s.gunner().blink_state = blink_state::open;
  set_draw_colour(shot_colour);
  const int aim_x = target.x + aim_dx;
  for (int x = gunner.x + muzzle_dx; x < aim_x; x += dash_spacing) {
    move_to(x + dash_length, gunner.y + shot_dy);
    line_to(x, target.y + shot_dy);
  }
  play_burst(burst_effect, s.sound_on());
  s.tick(s.gunner_number);
  set_draw_colour(erase_colour);
  play_sweep(sweep_effect, s.sound_on());
  move_to(gunner.x + muzzle_dx, gunner.y + shot_dy);
  line_to(aim_x, target.y + shot_dy);
}

// The first botling a row still holds: the row keeps its highest-numbered slots.
std::int16_t first_standing_slot(std::int16_t row, std::int16_t count) {
  return static_cast<std::int16_t>(slot_after_row(row) - count);
}

void carry_out(Sequence& s, RowRecord& record) {
  const TurnState& turn = s.table.records.turn;
  gesture(s, nod_frames);

  // Raise the gun while the head turns back down the row.
  s.gunner().head_target = head_down_row;
  for (std::size_t frame = 0; frame < 6; ++frame) {
    s.gunner().state = slot_state::turning_head;
    s.draw_gun_arm(frame);
    s.tick(s.gunner_number);
  }
  s.draw_head(head_down_row);
  pause_without_blink(s);

  const std::int16_t first_target = first_standing_slot(turn.chosen_row, record.count);
  for (int k = 0; k < turn.take_count; ++k) fire_at(s, static_cast<std::int16_t>(first_target + k));
  pause_without_blink(s);

  // Lower the gun while the head turns back to the player.
  s.gunner().head_target = head_ahead;
  for (std::size_t frame = 6; frame-- > 0;) {
    s.gunner().state = slot_state::turning_head;
    s.draw_gun_arm(frame);
    s.tick(nobody);
  }
  s.draw_head(head_ahead);

  record.count = static_cast<std::int16_t>(record.count - turn.take_count);
}

void refuse(Sequence& s) {
  gesture(s, shake_frames);
  BotlingSlot& gunner = s.gunner();
  gunner.head_frame = 2;
  for (int i = 0; i < 4; ++i) {
    gunner.state = slot_state::turning_head;
    gunner.head_target = head_ahead;
    s.tick(nobody);
  }
}

void note_judgement(GameRecords& records, std::int16_t standing, bool carried_out) {
  records.turn.move_done = carried_out ? 1 : 0;
  JudgedMove& judged = records.judged;
  ++judged.serial;
  judged.row = records.turn.chosen_row;
  judged.take = records.turn.take_count;
  judged.standing = standing;
  judged.carried_out = records.turn.move_done;
}

}  // namespace

bool run_firing_sequence(GameTable& table) {
  const TurnState& turn = table.records.turn;
  // A row that is not on the board has no gunner to answer it.
  if (turn.chosen_row < 1 || turn.chosen_row > row_count) {
    note_judgement(table.records, 0, false);
    return false;
  }
  Sequence s{table, static_cast<std::int16_t>(gunner_slot(turn.chosen_row))};
  RowRecord& record = table.records.rows[static_cast<std::size_t>(turn.chosen_row)];

  opening_look(s);

  // A take of less than one would leave the row as it is (or grow it), and a
  // count beyond the row's room names no botling to shoot at: both are refused
  // like a take the row cannot satisfy.
  const std::int16_t standing = record.count;
  const bool legal = standing != 0 && turn.take_count <= standing && turn.take_count >= 1 &&
                     standing <= row_size[static_cast<std::size_t>(turn.chosen_row)];
  if (legal)
    carry_out(s, record);
  else
    refuse(s);
  note_judgement(table.records, standing, legal);
  return legal;
}

}  // namespace botnim
