#include "hosts/common/pad_tracker.h"

namespace botnim::host {

namespace {

constexpr std::uint32_t bit(PadButton b) { return std::uint32_t{1} << static_cast<int>(b); }
constexpr std::uint32_t triggers = bit(PadButton::left_trigger) | bit(PadButton::right_trigger);
constexpr std::uint32_t shoulders = bit(PadButton::left_shoulder) | bit(PadButton::right_shoulder);

}  // namespace

std::vector<PadChange> PadTracker::update(int pad, const PadSnapshot& state) {
  Held& held = pads_[pad];
  std::uint32_t now = state.buttons & ~triggers & ((std::uint32_t{1} << pad_button_count) - 1);
  if (trigger_down(state.left_trigger, (held.buttons & bit(PadButton::left_trigger)) != 0))
    now |= bit(PadButton::left_trigger);
  if (trigger_down(state.right_trigger, (held.buttons & bit(PadButton::right_trigger)) != 0))
    now |= bit(PadButton::right_trigger);
  held.stick = stick_direction(state.stick_x, state.stick_y, held.stick);
  if (held.stick) now |= bit(*held.stick);

  std::vector<PadChange> changes;
  const bool shoulder_held = (now & shoulders) != 0;
  for (int b = 0; b < pad_button_count; ++b) {
    const auto button = static_cast<PadButton>(b);
    const bool was = (held.buttons & bit(button)) != 0;
    const bool is = (now & bit(button)) != 0;
    if (was == is) continue;
    changes.push_back(
        {pad_key_id(pad, button), is, is ? pad_key(button, shoulder_held) : KeyCodes{}});
  }
  held.buttons = now;
  return changes;
}

std::vector<PadChange> PadTracker::forget(int pad) {
  std::vector<PadChange> changes = update(pad, {});
  pads_.erase(pad);
  return changes;
}

}  // namespace botnim::host
