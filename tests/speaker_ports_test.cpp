#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "machine/services.h"
#include "machine/speaker_audio.h"
#include "machine_fixture.h"

namespace botnim {
namespace {

using testing::MachineTest;

class SpeakerPortsTest : public MachineTest {};

std::vector<std::int16_t> read_wav_samples(const std::filesystem::path& path, int* rate) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_GE(bytes.size(), 44u);
  EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
  EXPECT_EQ(std::string(bytes.data() + 8, 8), "WAVEfmt ");
  auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) |
                                 (static_cast<unsigned char>(bytes[at + 1]) << 8));
  };
  *rate = static_cast<int>(u16(24) | (u16(26) << 16));
  EXPECT_EQ(u16(22), 1u);   // mono
  EXPECT_EQ(u16(34), 16u);  // 16-bit
  std::vector<std::int16_t> samples;
  for (std::size_t at = 44; at + 1 < bytes.size(); at += 2)
    samples.push_back(static_cast<std::int16_t>(u16(at)));
  return samples;
}

TEST_F(SpeakerPortsTest, Port61KeepsItsOtherBitsAndGatesTheWave) {
  port_out(0x61, 0xFC);
  EXPECT_EQ(port_in(0x61), 0xFC);
  port_out(0x43, 0xB6);
  port_out(0x42, 477 & 0xFF);
  port_out(0x42, 477 >> 8);
  EXPECT_EQ(m().speaker().channel2_count(), 477u);
  EXPECT_EQ(m().speaker().signal().segments().back().kind, SpeakerSegment::Kind::low);
  port_out(0x61, 0xFF);
  EXPECT_EQ(m().speaker().signal().segments().back().kind, SpeakerSegment::Kind::square);
  port_out(0x61, 0xFE);  // bit 1 alone drives the cone directly
  EXPECT_EQ(m().speaker().signal().segments().back().kind, SpeakerSegment::Kind::high);
  port_out(0x61, 0xFD);  // gate without data: silent
  EXPECT_EQ(m().speaker().signal().segments().back().kind, SpeakerSegment::Kind::low);
  EXPECT_EQ(events_starting("out").front(), "out 0x61 0xfc");
  EXPECT_EQ(events_starting("in"), std::vector<std::string>{"in 0x61 0xfc"});
}

TEST_F(SpeakerPortsTest, Count477SoundsAt2501HzInTheWav) {
  port_out(0x43, 0xB6);
  port_out(0x42, 477 & 0xFF);
  port_out(0x42, 477 >> 8);
  port_out(0x61, 0x03);
  wait_empty_steps(200'000);  // 200 ms of tone
  port_out(0x61, 0x00);
  wait_empty_steps(50'000);

  const auto path = std::filesystem::temp_directory_path() / "botnim_tone_test.wav";
  ASSERT_TRUE(write_speaker_wav(path, m().speaker().signal(), m().now()));
  int rate = 0;
  const auto samples = read_wav_samples(path, &rate);
  std::filesystem::remove(path);
  ASSERT_EQ(rate, 48000);
  ASSERT_EQ(samples.size(), 48000u * 250 / 1000);

  // Count rising zero crossings over the steady middle of the tone.
  const std::size_t from = 4800, to = 4800 + 4800 * 1;  // 100 ms
  int crossings = 0;
  for (std::size_t i = from + 1; i < to; ++i) crossings += samples[i - 1] < 0 && samples[i] >= 0;
  const double frequency = crossings / 0.1;
  EXPECT_NEAR(frequency, 1193182.0 / 477, 15.0);
  // Moderate volume, and silence after the tone.
  int peak = 0;
  for (std::size_t i = from; i < to; ++i)
    peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
  EXPECT_GT(peak, 2000);
  EXPECT_LT(peak, 16000);
  EXPECT_LT(std::abs(static_cast<int>(samples.back())), 50);
}

// Channel 2's count arrives in two bytes on port 0x42, low then high. A
// command on port 0x43 for channel 2 between the two starts the byte order
// again, so the next byte is a low byte; a command for another channel
// leaves channel 2's order alone. The speaker sounds the count as it stands
// once both bytes are in.
TEST_F(SpeakerPortsTest, ACommandForChannel2InTheMiddleOfACountRestartsItsByteOrder) {
  struct Write {
    std::uint16_t port;
    std::uint8_t value;
  };
  const struct {
    const char* what;
    std::vector<Write> writes;
    std::uint32_t count;  // channel 2's count afterwards
  } cases[] = {
      {"low and high byte", {{0x43, 0xB6}, {0x42, 0xDD}, {0x42, 0x01}}, 477},
      {"channel 2's command after the low byte: the low byte again",
       {{0x43, 0xB6}, {0x42, 0x34}, {0x43, 0xB6}, {0x42, 0xDD}, {0x42, 0x01}},
       477},
      {"a command for channel 0 after the low byte: the high byte next",
       {{0x43, 0xB6}, {0x42, 0xDD}, {0x43, 0x36}, {0x42, 0x01}},
       477},
      {"a command for channel 1 after the low byte: the high byte next",
       {{0x43, 0xB6}, {0x42, 0xDD}, {0x43, 0x76}, {0x42, 0x01}},
       477},
      {"a lone low byte after a restart leaves the count as it was",
       {{0x43, 0xB6}, {0x42, 0xDD}, {0x42, 0x01}, {0x43, 0xB6}, {0x42, 0x34}},
       477},
      {"two counts, the second one cut short and restarted",
       {{0x43, 0xB6},
        {0x42, 0xA9},
        {0x42, 0x04},
        {0x43, 0xB6},
        {0x42, 0x00},
        {0x43, 0xB6},
        {0x42, 0x1A},
        {0x42, 0x02}},
       0x021A},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SpeakerPorts ports;
    ports.write(0x61, 0x03, 0);  // gate and data on: the wave follows the count
    virtual_time::Nanoseconds at = 0;
    for (const Write& w : c.writes) ports.write(w.port, w.value, at += 1000);
    EXPECT_EQ(ports.channel2_count(), c.count);
    const SpeakerSegment& sounding = ports.signal().segments().back();
    EXPECT_EQ(sounding.kind, SpeakerSegment::Kind::square);
    EXPECT_EQ(sounding.count, c.count);
  }
}

}  // namespace
}  // namespace botnim
