#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/services.h"
#include "machine_fixture.h"
#include "shell/program_state.h"
#include "sound/speaker_effects.h"

namespace botnim {
namespace {

using testing::MachineTest;

class SpeakerEffectsTest : public MachineTest {
 protected:
  // Port and wait events only.
  std::vector<std::string> sound_events() const {
    std::vector<std::string> out;
    for (const auto& e : events())
      if (e.rfind("in ", 0) == 0 || e.rfind("out ", 0) == 0 || e.rfind("steps ", 0) == 0 ||
          e.rfind("passes ", 0) == 0)
        out.push_back(e);
    return out;
  }
  // Gives port 0x61 other bits than the speaker's, which every write must keep.
  void preset_control(std::uint8_t value) {
    port_out(0x61, value);
    clear_trace();
  }
};

TEST_F(SpeakerEffectsTest, BurstFlipsTheDataBitSixteenTimesWithItsFixedWaitsAndRestoresThePort) {
  preset_control(0xCB);  // tone on (bits 0 and 1) with other bits set
  play_burst(2);
  const std::vector<int> waits = {625, 151, 219, 372, 117, 599, 659, 795,
                                  60,  606, 530, 795, 954, 446, 656, 409};
  std::vector<std::string> expected = {"in 0x61 0xcb"};
  for (std::size_t i = 0; i < waits.size(); ++i) {
    // Bit 0 stays clear; bit 1 is set on the first flip and cleared on the last.
    expected.push_back(i % 2 == 0 ? "out 0x61 0xca" : "out 0x61 0xc8");
    expected.push_back("passes " + std::to_string(waits[i]));
  }
  expected.push_back("out 0x61 0xcb");
  EXPECT_EQ(sound_events(), expected);
  EXPECT_EQ(m().speaker().control(), 0xCB);

  // Every burst starts its generator afresh.
  clear_trace();
  play_burst(2);
  EXPECT_EQ(sound_events(), expected);
}

TEST_F(SpeakerEffectsTest, SweepPlaysFourRisingTonesThenSilenceKeepingOtherBits) {
  preset_control(0xF0);
  play_sweep(1);
  // Counts 477, 433, 397 and 367: 1193182 Hz over 2500, 2750, 3000, 3250.
  const std::vector<std::pair<const char*, const char*>> counts = {
      {"0xdd", "0x01"}, {"0xb1", "0x01"}, {"0x8d", "0x01"}, {"0x6f", "0x01"}};
  std::vector<std::string> expected;
  std::string control_read = "in 0x61 0xf0";
  for (const auto& [low, high] : counts) {
    expected.push_back("out 0x43 0xb6");
    expected.push_back(std::string("out 0x42 ") + low);
    expected.push_back(std::string("out 0x42 ") + high);
    expected.push_back(control_read);
    expected.push_back("out 0x61 0xf3");
    expected.push_back("steps 2000");
    control_read = "in 0x61 0xf3";  // the tone is on from the first one
  }
  expected.push_back("in 0x61 0xf3");
  expected.push_back("out 0x61 0xf0");
  EXPECT_EQ(sound_events(), expected);
  EXPECT_EQ(m().speaker().control(), 0xF0);
}

TEST_F(SpeakerEffectsTest, WithSoundOffNoPortIsTouchedButTheSweepKeepsItsWaits) {
  program.options.sound_on = 0;
  speaker_tone(3000);
  speaker_tone(0);
  play_burst(2);
  play_sweep(1);
  const std::vector<std::string> expected(4, "steps 2000");
  EXPECT_EQ(sound_events(), expected);
}

TEST_F(SpeakerEffectsTest, EffectsOtherThanTheirOwnNumberDoNothing) {
  for (const int effect : {0, 2, -1, 3}) play_sweep(static_cast<std::int16_t>(effect));
  for (const int effect : {0, 1, 3}) play_burst(static_cast<std::int16_t>(effect));
  EXPECT_TRUE(sound_events().empty());
}

TEST_F(SpeakerEffectsTest, ToneCountsAreTheTimerClockOverTheFrequency) {
  struct Case {
    std::uint16_t frequency;
    const char* low;
    const char* high;
  };
  const Case cases[] = {
      {2500, "0xdd", "0x01"},  {19, "0x4f", "0xf5"},  // 62799, the lowest frequency that fits
      {18, "0xff", "0xff"},     // would need 66287: held at the lowest pitch, not wrapped
      {1, "0xff", "0xff"},      //
      {65535, "0x12", "0x00"},  // 18
  };
  for (const auto& c : cases) {
    clear_trace();
    speaker_tone(c.frequency);
    const auto ev = sound_events();
    ASSERT_EQ(ev.size(), 5u) << c.frequency;
    EXPECT_EQ(ev[0], "out 0x43 0xb6") << c.frequency;
    EXPECT_EQ(ev[1], std::string("out 0x42 ") + c.low) << c.frequency;
    EXPECT_EQ(ev[2], std::string("out 0x42 ") + c.high) << c.frequency;
    EXPECT_EQ(m().speaker().control() & 3, 3) << c.frequency;
  }
}

}  // namespace
}  // namespace botnim
