// The pad's mapping and how held buttons, triggers and the stick become
// presses and releases, as both hosts use them.
#include <gtest/gtest.h>

#include <string>

#include "hosts/common/key_script_writer.h"
#include "hosts/common/pad_mapping.h"
#include "hosts/common/pad_tracker.h"

namespace botnim::host {
namespace {

std::string key_of(PadButton b, bool shoulder) {
  const KeyCodes codes = pad_key(b, shoulder);
  return codes.length == 0 ? "none" : key_token(codes);
}

constexpr std::uint32_t bit(PadButton b) { return std::uint32_t{1} << static_cast<int>(b); }

TEST(PadMapping, EveryKeyOfTheGameHasAButton) {
  struct Case {
    PadButton button;
    const char* alone;
    const char* with_shoulder;
  };
  const Case cases[] = {
      {PadButton::up, "1", "5"},
      {PadButton::right, "2", "6"},
      {PadButton::down, "3", "7"},
      {PadButton::left, "4", "none"},
      {PadButton::south, "ENTER", "ENTER"},
      {PadButton::start, "ENTER", "ENTER"},
      {PadButton::east, "ESC", "ESC"},
      {PadButton::back, "ESC", "ESC"},
      {PadButton::west, "SPACE", "SPACE"},
      {PadButton::north, "ext:59", "ext:59"},
      {PadButton::left_trigger, "-", "-"},
      {PadButton::right_trigger, "+", "+"},
      {PadButton::left_shoulder, "none", "none"},
      {PadButton::right_shoulder, "none", "none"},
      {PadButton::left_stick, "none", "none"},
      {PadButton::right_stick, "none", "none"},
      {PadButton::guide, "none", "none"},
  };
  static_assert(std::size(cases) == pad_button_count);
  for (const Case& c : cases) {
    EXPECT_EQ(key_of(c.button, false), c.alone) << static_cast<int>(c.button);
    EXPECT_EQ(key_of(c.button, true), c.with_shoulder) << static_cast<int>(c.button);
  }
}

TEST(PadMapping, TriggersAndTheStickHaveSomeSlack) {
  EXPECT_FALSE(trigger_down(0.5, false));
  EXPECT_TRUE(trigger_down(0.51, false));
  EXPECT_TRUE(trigger_down(0.3, true));  // held until well back
  EXPECT_FALSE(trigger_down(0.29, true));

  struct StickCase {
    double x, y;
    std::optional<PadButton> was, is;
  };
  const StickCase cases[] = {
      {0, 0, std::nullopt, std::nullopt},
      {0.4, -0.4, std::nullopt, std::nullopt},  // resting off the middle
      {0, -0.9, std::nullopt, PadButton::up},
      {0, 0.9, std::nullopt, PadButton::down},
      {-0.9, 0.2, std::nullopt, PadButton::left},
      {0.9, 0.6, std::nullopt, PadButton::right},
      {0.35, 0.1, PadButton::right, PadButton::right},  // still leaning
      {0.2, 0.1, PadButton::right, std::nullopt},
      {0.45, -0.8, PadButton::right, PadButton::right},  // rolling round keeps it
      {0.1, -0.8, PadButton::right, PadButton::up},
  };
  for (const StickCase& c : cases)
    EXPECT_EQ(stick_direction(c.x, c.y, c.was), c.is) << c.x << "," << c.y;
}

TEST(PadTracker, PressesReleasesAndPadsApart) {
  PadTracker pads;
  const auto down = [](int pad, PadButton b, KeyCodes codes) {
    return PadChange{pad_key_id(pad, b), true, codes};
  };
  const auto up = [](int pad, PadButton b) { return PadChange{pad_key_id(pad, b), false, {}}; };
  const KeyCodes one = KeyCodes::character('1'), five = KeyCodes::character('5');

  EXPECT_EQ(pads.update(0, {.buttons = bit(PadButton::up)}),
            (std::vector{down(0, PadButton::up, one)}));
  // Held: nothing new.
  EXPECT_TRUE(pads.update(0, {.buttons = bit(PadButton::up)}).empty());
  // A second pad plays too, apart from the first.
  EXPECT_EQ(pads.update(3, {.buttons = bit(PadButton::left_shoulder) | bit(PadButton::up)}),
            (std::vector{down(3, PadButton::left_shoulder, {}), down(3, PadButton::up, five)}));
  EXPECT_EQ(pads.update(0, {}), (std::vector{up(0, PadButton::up)}));
  // The trigger and the stick press as buttons do.
  EXPECT_EQ(pads.update(0, {.right_trigger = 0.8, .stick_y = 0.9}),
            (std::vector{down(0, PadButton::right_trigger, KeyCodes::character('+')),
                         down(0, PadButton::down, KeyCodes::character('3'))}));
  EXPECT_TRUE(pads.update(0, {.right_trigger = 0.4, .stick_y = 0.4}).empty());
  // The trigger's digital bit is not a press of its own.
  EXPECT_EQ(pads.update(0, {.buttons = bit(PadButton::right_trigger), .right_trigger = 0.1}),
            (std::vector{up(0, PadButton::right_trigger), up(0, PadButton::down)}));
  // A pad that goes away lets go of what it held.
  EXPECT_EQ(pads.forget(3), (std::vector{up(3, PadButton::left_shoulder), up(3, PadButton::up)}));
  EXPECT_EQ(pads.pads(), 1u);
  EXPECT_NE(pad_key_id(0, PadButton::guide), pad_key_id(1, PadButton::south));
}

}  // namespace
}  // namespace botnim::host
