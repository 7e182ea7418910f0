#include "hosts/common/pad_mapping.h"

#include <cmath>

#include "machine/pc_keys.h"

namespace botnim::host {

namespace {

KeyCodes character(char c) { return KeyCodes::character(static_cast<std::uint8_t>(c)); }

}  // namespace

KeyCodes pad_key(PadButton button, bool shoulder_held) {
  switch (button) {
    case PadButton::up:
      return character(shoulder_held ? '5' : '1');
    case PadButton::right:
      return character(shoulder_held ? '6' : '2');
    case PadButton::down:
      return character(shoulder_held ? '7' : '3');
    case PadButton::left:
      return shoulder_held ? KeyCodes{} : character('4');
    case PadButton::south:
    case PadButton::start:
      return KeyCodes::character(pc_key::enter);
    case PadButton::east:
    case PadButton::back:
      return KeyCodes::character(pc_key::escape);
    case PadButton::west:
      return KeyCodes::character(pc_key::space);
    case PadButton::north:
      return KeyCodes::extended(pc_key::extended_prefix, pc_key::f1_scan);
    case PadButton::left_trigger:
      return character('-');
    case PadButton::right_trigger:
      return character('+');
    default:  // the shoulders only shift; the sticks' clicks and the guide give nothing
      return {};
  }
}

bool trigger_down(double value, bool was_down) {
  return was_down ? value >= release_point : value > press_point;
}

std::optional<PadButton> stick_direction(double x, double y, std::optional<PadButton> was) {
  const auto lean = [&](PadButton direction) {
    switch (direction) {
      case PadButton::up:
        return -y;
      case PadButton::down:
        return y;
      case PadButton::left:
        return -x;
      default:
        return x;
    }
  };
  if (was && lean(*was) >= release_point) return was;
  if (std::fabs(x) <= press_point && std::fabs(y) <= press_point) return std::nullopt;
  if (std::fabs(y) >= std::fabs(x)) return y < 0 ? PadButton::up : PadButton::down;
  return x < 0 ? PadButton::left : PadButton::right;
}

const std::array<PadLegendLine, 7> pad_legend = {{
    {"D-pad or left stick up, right, down, left", "1, 2, 3, 4"},
    {"the same with a shoulder button held", "5, 6, 7"},
    {"A (bottom), Start", "Enter"},
    {"B (right), Back", "ESC"},
    {"X (left)", "Space"},
    {"Y (top)", "F1 (help)"},
    {"left, right trigger", "-, + (slower, faster)"},
}};

}  // namespace botnim::host
