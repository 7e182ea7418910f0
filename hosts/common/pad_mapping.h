#pragma once
// A game pad plays the whole game: the D-pad gives the digits going round
// clockwise from the top (1 up, 2 right, 3 down, 4 left) and, with a
// shoulder button held, 5, 6 and 7 the same way; A is Enter, B is ESC, X is
// Space, Y is F1; the triggers are '-' and '+' (slower, faster); Start is
// Enter and Back/Select ESC. The left stick works as the D-pad. Both hosts
// describe a pad's buttons in the standard layout below and get the PC key
// codes here, so the window and the page play alike.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "machine/key_queue.h"

namespace botnim::host {

// The standard layout's buttons in the order of the Gamepad API's standard
// mapping (buttons[0] ... buttons[16]); SDL's GameController has the same
// buttons under its own names. South, east, west and north are the face
// buttons by place (A, B, X, Y on an Xbox pad).
enum class PadButton : std::uint8_t {
  south,
  east,
  west,
  north,
  left_shoulder,
  right_shoulder,
  left_trigger,
  right_trigger,
  back,
  start,
  left_stick,
  right_stick,
  up,
  down,
  left,
  right,
  guide,
};
inline constexpr int pad_button_count = 17;

// The key a button gives (no codes: none), a shoulder button being held or
// not.
KeyCodes pad_key(PadButton button, bool shoulder_held);

// A trigger or a stick counts as pressed past half way and as released only
// once back under a third, so a pad resting near the middle does not flicker.
inline constexpr double press_point = 0.5;
inline constexpr double release_point = 0.3;
bool trigger_down(double value, bool was_down);

// The D-pad direction the stick at (x, y) (each -1 to 1, y down) stands for,
// holding on to `was` while the stick still leans that way.
std::optional<PadButton> stick_direction(double x, double y, std::optional<PadButton> was);

// The key id under which a pad's held button repeats (typematic.h): apart
// from every keyboard place.
inline constexpr int pad_key_id(int pad, PadButton button) {
  return 0x10000 + pad * pad_button_count + static_cast<int>(button);
}

// The mapping as the hosts show it to the player (the window's --help, the
// page's legend), one line per button or group of buttons.
struct PadLegendLine {
  std::string_view buttons;
  std::string_view gives;
};
extern const std::array<PadLegendLine, 7> pad_legend;

}  // namespace botnim::host
