// The window's extras that need no display: its command line, whole-pixel
// letterboxing, and the delivery of its keys, which must make every game
// played in the window a key script that replays exactly on the headless
// machine.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "hosts/common/key_delivery.h"
#include "hosts/common/key_script.h"
#include "hosts/common/key_script_writer.h"
#include "hosts/headless/headless_backend.h"
#include "hosts/sdl/letterbox.h"
#include "hosts/sdl/window_options.h"
#include "machine/machine.h"
#include "machine/services.h"

namespace botnim::sdl {
namespace {

std::optional<WindowOptions> parse(std::vector<std::string_view> args, std::string* error) {
  return parse_window_options(args, error);
}

TEST(WindowOptions, EachOptionAndItsValue) {
  std::string error;
  auto none = parse({}, &error);
  ASSERT_TRUE(none) << error;
  EXPECT_FALSE(none->full_screen || none->integer_scale || none->show_help || none->scale ||
               none->directory || none->record_file || none->pause_on_focus_loss);

  auto all = parse({"--fullscreen", "--scale", "3", "--integer-scale", "--dir", "/tmp/g",
                    "--record=game.keys", "--pause-on-focus-loss", "--version", "-h"},
                   &error);
  ASSERT_TRUE(all) << error;
  EXPECT_TRUE(all->full_screen && all->integer_scale && all->pause_on_focus_loss &&
              all->show_version && all->show_help);
  EXPECT_EQ(all->scale, 3);
  EXPECT_EQ(all->directory, std::filesystem::path("/tmp/g"));
  EXPECT_EQ(all->record_file, std::filesystem::path("game.keys"));
  EXPECT_EQ(parse({"--scale=16"}, &error)->scale, 16);
  EXPECT_EQ(none->speak, std::nullopt);
  EXPECT_EQ(parse({"--speak"}, &error)->speak, true);
  EXPECT_EQ(parse({"--no-speak"}, &error)->speak, false);
  EXPECT_EQ(parse({"--speak", "--speak"}, &error)->speak, true);
  EXPECT_FALSE(none->volume);
  EXPECT_EQ(none->sound, SpeakerSound::modelled);
  const auto sound = parse({"--volume=0", "--speaker", "raw"}, &error);
  ASSERT_TRUE(sound) << error;
  EXPECT_EQ(sound->volume, 0);
  EXPECT_EQ(sound->sound, SpeakerSound::raw);
  EXPECT_EQ(parse({"--volume", "100", "--speaker=model"}, &error)->volume, 100);
}

TEST(WindowOptions, BadOnesAreNamedInOneLine) {
  struct Case {
    std::vector<std::string_view> args;
    const char* message;
  } cases[] = {
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"game.keys"}, "unknown option \"game.keys\""},
      {{"--scale"}, "--scale needs a value"},
      {{"--scale", "0"}, "--scale takes a whole number from 1 to 16, not \"0\""},
      {{"--scale", "17"}, "--scale takes a whole number from 1 to 16, not \"17\""},
      {{"--scale", "2x"}, "--scale takes a whole number from 1 to 16, not \"2x\""},
      {{"--scale=-1"}, "--scale takes a whole number from 1 to 16, not \"-1\""},
      {{"--dir"}, "--dir needs a value"},
      {{"--record="}, "--record needs a value"},
      {{"--fullscreen=yes"}, "--fullscreen takes no value"},
      {{"--speak", "--no-speak"}, "give --speak or --no-speak, not both"},
      {{"--speak=yes"}, "--speak takes no value"},
      {{"--volume=101"}, "--volume takes a whole number from 0 to 100, not \"101\""},
      {{"--volume", "-1"}, "--volume takes a whole number from 0 to 100, not \"-1\""},
      {{"--volume", "loud"}, "--volume takes a whole number from 0 to 100, not \"loud\""},
      {{"--speaker=square"}, "--speaker takes model or raw, not \"square\""},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parse(c.args, &error)) << c.message;
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(WholePixelLetterbox, WholeSizesNearFourByThreeCentred) {
  struct Case {
    int w, h;
    Rectangle expected;
  } cases[] = {
      {1600, 1200, {0, 0, 1600, 1200}},     // 5 x 6 output pixels a pixel: exactly 4:3
      {1920, 1080, {320, 40, 1280, 1000}},  // 4 x 5
      {1280, 960, {160, 80, 960, 800}},     // 3 x 4
      {1920, 1200, {160, 0, 1600, 1200}},   // 5 x 6
      {320, 240, {0, 20, 320, 200}},        // 1 x 1, the nearest shape there is
      {1366, 768, {203, 84, 960, 600}},     // 3 x 3 beats 2 x 3
  };
  for (const Case& c : cases) {
    const Rectangle place = whole_pixel_letterbox(c.w, c.h);
    EXPECT_EQ(place, c.expected) << c.w << "x" << c.h;
    EXPECT_EQ(place.w % 320, 0);
    EXPECT_EQ(place.h % 200, 0);
  }
}

// A program that looks at the keyboard at irregular virtual times, polling
// and blocking in turn, and notes when it read each code.
using Reads = std::vector<std::pair<int, virtual_time::Nanoseconds>>;
Reads irregular_program(Machine& machine, std::size_t reads) {
  Reads seen;
  for (int step = 0; seen.size() < reads; ++step) {
    machine.spend(virtual_time::Nanoseconds{1'000'000} * (step % 4) + 333'333 * (step % 7));
    if (step % 5 == 4) {
      seen.push_back({read_key(), machine.now()});  // blocks until a key comes
    } else if (key_waiting()) {
      seen.push_back({read_key(), machine.now()});
      // An extended key's scan code is fetched at once.
      if (seen.back().first == 0) seen.push_back({read_key(), machine.now()});
    }
  }
  return seen;
}

// The window's side: keys typed at chosen virtual times, delivered by
// KeyDelivery.
class TypingBackend : public Backend {
 public:
  explicit TypingBackend(std::vector<std::pair<virtual_time::Nanoseconds, host::KeyCodes>> typed)
      : typed_(std::move(typed)) {}
  bool open_display(Machine&) override { return true; }
  void close_display(Machine&) override {}
  void print_to_terminal(std::string_view) override {}
  std::uint32_t clock_seconds() override { return 0; }
  void poll_keys(Machine& machine) override { delivery.deliver_due(machine); }
  void wait_for_key(Machine& machine) override {
    for (;;) {
      if (const auto due = delivery.next_due()) {
        if (*due > machine.now()) machine.spend(*due - machine.now());
        delivery.deliver_due(machine);
        return;
      }
      // Nothing typed yet: time runs on to the next key typed.
      machine.spend(typed_.at(next_).first - machine.now());
    }
  }
  void key_read(Machine& machine) override { delivery.key_read(machine); }
  void time_advanced(Machine& machine) override {
    while (next_ < typed_.size() && typed_[next_].first <= machine.now())
      delivery.arrived(typed_[next_++].second, machine.now());
  }
  host::KeyDelivery delivery;

 private:
  std::vector<std::pair<virtual_time::Nanoseconds, host::KeyCodes>> typed_;
  std::size_t next_ = 0;
};

TEST(KeyDelivery, TheRecordedScriptReplaysEveryReadAtTheSameVirtualTime) {
  using host::KeyCodes;
  constexpr virtual_time::Nanoseconds ms = 1'000'000;
  const std::vector<std::pair<virtual_time::Nanoseconds, KeyCodes>> typed = {
      {1 * ms + 500'000, KeyCodes::character('1')},
      {1 * ms + 500'000, KeyCodes::character('2')},  // typed ahead of the first read
      {40 * ms + 200'000, KeyCodes::extended(0, 59)},
      {100 * ms, KeyCodes::character(13)},  // on a whole millisecond
      {250 * ms + 1, KeyCodes::character('#')},
      {251 * ms, KeyCodes::extended(0xE0, 72)},
      {900 * ms + 999'999, KeyCodes::character(200)},
      {901 * ms, KeyCodes::character(' ')},
  };
  const std::size_t codes = 10;

  TypingBackend window(typed);
  Reads in_window;
  {
    Machine machine(window);
    MachineScope scope(machine);
    in_window = irregular_program(machine, codes);
  }
  ASSERT_EQ(window.delivery.delivered().size(), typed.size());
  // No key reached the program before it was typed.
  for (std::size_t i = 0; i < typed.size(); ++i)
    EXPECT_GE(window.delivery.delivered()[i].at, typed[i].first) << i;

  KeyRecording recording;
  recording.seed = 77;
  recording.keys = window.delivery.delivered();
  const std::string text = key_recording_text(recording);
  KeyScriptError error;
  const auto script = parse_key_script(text, &error);
  ASSERT_TRUE(script) << error.message() << "\n" << text;
  EXPECT_EQ(script->seed, 77u);

  HeadlessBackend headless(*script);
  Reads replayed;
  {
    Machine machine(headless);
    MachineScope scope(machine);
    replayed = irregular_program(machine, codes);
  }
  EXPECT_EQ(replayed, in_window) << text;
}

}  // namespace
}  // namespace botnim::sdl
