// The sound botnim-replay writes for whole games with the shipped files:
// --speaker=raw gives the bytes the program wrote before the speaker model
// (their fingerprints taken from that program), and the default, modelled
// sound of three shots comes close to full scale without reaching it.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "hosts/common/key_script.h"
#include "machine/file_reader.h"
#include "scratch_directory.h"
#include "tools/replay/replay.h"

namespace botnim {
namespace {

std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const std::uint8_t b : bytes) {
    hash ^= b;
    hash *= 0x100000001b3u;
  }
  return hash;
}

std::vector<std::uint8_t> replay_wav(const std::string& keys, SpeakerSound sound,
                                     const testing::ScratchDirectory& dir) {
  KeyScriptError error;
  const auto script = parse_key_script(keys, &error);
  EXPECT_TRUE(script) << error.message();
  // A fresh copy of the shipped game: a run that quits saves its settings.
  const std::filesystem::path game = dir / "game";
  std::filesystem::remove_all(game);
  std::filesystem::create_directories(game);
  for (const auto& entry : std::filesystem::directory_iterator(BOTNIM_PLAY_DIR))
    std::filesystem::copy_file(entry.path(), game / entry.path().filename());
  std::filesystem::copy_file(BOTNIM_SHIPPED_SETTINGS, game / "CONFIG.BOT",
                             std::filesystem::copy_options::overwrite_existing);
  ReplayOptions options;
  options.directory = game;
  options.keys = script ? *script : KeyScript{};
  options.clock_seconds = 1;
  options.wav_file = dir / "sound.wav";
  options.speaker_sound = sound;
  const ReplayResult result = run_replay(options);
  EXPECT_TRUE(result.errors.empty());
  const FileBytes read = read_whole_file(dir / "sound.wav", 64u << 20);
  EXPECT_TRUE(read.ok());
  return read.bytes;
}

const std::string three_shots = "ENTER wait:1500 1 3 wait:9000";

TEST(ReplaySound, RawIsTheSoundOfBeforeTheModelByteForByte) {
  struct Case {
    std::string keys;
    std::size_t size;
    std::uint64_t fingerprint;
  };
  const Case cases[] = {
      {three_shots, 1027062, 0x60dec057c0cb9451u},
      {"+ + + + + + + + + + + + + + + + + + + + + + + + + + + + + + + + + ENTER 3 5 2 SPACE "
       "9 1 7 2 6 2 5 3 3 SPACE 2",
       492198, 0xf39d91be9c195a5fu},
  };
  const testing::ScratchDirectory dir;
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> raw = replay_wav(c.keys, SpeakerSound::raw, dir);
    EXPECT_EQ(raw.size(), c.size) << c.keys;
    EXPECT_EQ(fnv1a(raw), c.fingerprint) << c.keys;
    // The model makes other samples of the same length.
    const std::vector<std::uint8_t> modelled = replay_wav(c.keys, SpeakerSound::modelled, dir);
    EXPECT_EQ(modelled.size(), c.size) << c.keys;
    EXPECT_NE(fnv1a(modelled), c.fingerprint) << c.keys;
  }
}

TEST(ReplaySound, ThreeShotsComeNearFullScaleAndAreNeverClipped) {
  const testing::ScratchDirectory dir;
  const std::vector<std::uint8_t> wav = replay_wav(three_shots, SpeakerSound::modelled, dir);
  ASSERT_GT(wav.size(), 44u);
  int loudest = 0;
  for (std::size_t i = 44; i + 1 < wav.size(); i += 2) {
    const auto sample = static_cast<std::int16_t>(wav[i] | (wav[i + 1] << 8));
    loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
  }
  // Between -6 dBFS and -1 dBFS: loud enough to be the reference loudness,
  // with room left for the peaks between samples.
  EXPECT_GT(loudest, 16422);
  EXPECT_LT(loudest, 29204);
}

}  // namespace
}  // namespace botnim
