// The WAV written as the run goes: the same bytes as one render of the whole
// run, whatever the times it is advanced at; a pipe gets the sizes of a
// stream of unknown length; a failed write says why.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "machine/file_reader.h"
#include "machine/speaker_audio.h"
#include "scratch_directory.h"

namespace botnim {
namespace {

using testing::ScratchDirectory;
using Kind = SpeakerSegment::Kind;
constexpr virtual_time::Nanoseconds ms = 1'000'000;

struct Change {
  virtual_time::Nanoseconds at;
  Kind kind;
  std::uint32_t count;
};

// Tones, clicks and silences over 3.7 s, some changes right at a second's
// edge, where the stream's blocks meet.
const std::vector<Change>& changes() {
  static const std::vector<Change> list = {
      {10 * ms, Kind::square, 477},    {300 * ms, Kind::low, 0},
      {310 * ms, Kind::high, 0},       {311 * ms, Kind::low, 0},
      {1000 * ms, Kind::square, 2000}, {1000 * ms + 1, Kind::high, 0},
      {1500 * ms, Kind::square, 90},   {2000 * ms - 1, Kind::low, 0},
      {2999 * ms, Kind::square, 1},    {3001 * ms, Kind::square, 0},
      {3600 * ms, Kind::low, 0},
  };
  return list;
}
constexpr virtual_time::Nanoseconds end = 3700 * ms + 123;

std::vector<std::uint8_t> bytes_of(const std::filesystem::path& path) {
  const FileBytes read = read_whole_file(path, 64u << 20);
  EXPECT_TRUE(read.ok()) << read.error->message();
  return read.bytes;
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
  return value;
}

TEST(SpeakerWavStream, StreamsTheSameBytesAsOneWholeRender) {
  const ScratchDirectory dir;
  SpeakerSignal whole;
  for (const Change& c : changes()) whole.change(c.at, c.kind, c.count);
  ASSERT_TRUE(write_speaker_wav(dir / "whole.wav", whole, end));

  // Advanced as a run advances virtual time: in small steps, in one long
  // jump, and at each change just before it is made.
  for (const virtual_time::Nanoseconds step : {7 * ms, 137 * ms, 1000 * ms, 2500 * ms}) {
    SpeakerSignal live;
    SpeakerWavStream stream(dir / "streamed.wav", live);
    virtual_time::Nanoseconds now = 0;
    for (const Change& c : changes()) {
      for (; now + step < c.at; now += step) stream.advance(now);
      stream.advance(c.at);
      live.change(c.at, c.kind, c.count);
    }
    stream.advance(end);
    ASSERT_FALSE(stream.finish(end));
    EXPECT_EQ(bytes_of(dir / "streamed.wav"), bytes_of(dir / "whole.wav")) << "step " << step;
    // What was written is forgotten: only the segment in force is kept.
    EXPECT_LE(live.segments().size(), 2u) << "step " << step;
  }
  const auto wav = bytes_of(dir / "whole.wav");
  ASSERT_EQ(wav.size(), 44u + 2 * (end * 48000 / 1'000'000'000));
  EXPECT_EQ(le32(wav, 40), wav.size() - 44);  // the data chunk's size
  EXPECT_EQ(le32(wav, 4), wav.size() - 8);    // the RIFF chunk's size
}

TEST(SpeakerWavStream, APipeGetsTheSizesOfAStreamOfUnknownLength) {
  const ScratchDirectory dir;
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  const int reader = ::open((dir / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  SpeakerSignal signal;
  signal.change(5 * ms, Kind::square, 477);
  SpeakerWavStream stream(dir / "pipe", signal);
  ASSERT_FALSE(stream.finish(100 * ms));  // 9,600 bytes: within the pipe's buffer
  std::vector<std::uint8_t> got(20000);
  const ssize_t n = ::read(reader, got.data(), got.size());
  ::close(reader);
  ASSERT_EQ(n, 44 + 9600);
  got.resize(static_cast<std::size_t>(n));
  EXPECT_EQ(std::string(got.begin(), got.begin() + 4), "RIFF");
  EXPECT_EQ(le32(got, 40), SpeakerWavStream::largest_sample_count * 2);
  EXPECT_EQ(le32(got, 4), SpeakerWavStream::largest_sample_count * 2 + 36);
  EXPECT_LT(le32(got, 4), 0x8000'0000u) << "readers that take the size as signed";
}

TEST(SpeakerWavStream, AFailedWriteSaysWhyAndLeavesTheDeviceAlone) {
  const ScratchDirectory dir;
  std::filesystem::create_symlink("/dev/full", dir / "full");
  SpeakerSignal signal;
  std::string error;
  EXPECT_FALSE(write_speaker_wav(dir / "full", signal, 2000 * ms, &error));
  EXPECT_EQ(error, "cannot write " + (dir / "full").string() + ": No space left on device");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "full"));
}

}  // namespace
}  // namespace botnim
