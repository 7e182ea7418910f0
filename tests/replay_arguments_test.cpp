#include "tools/replay/replay_arguments.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace botnim {
namespace {

std::optional<ReplayArguments> parse(std::vector<std::string_view> args,
                                     std::string* error = nullptr) {
  return parse_replay_arguments(args, error);
}

TEST(ReplayArgumentsTest, EveryOptionLandsInTheRunsOptions) {
  std::string error;
  const auto parsed =
      parse({"--dir", "game", "--keys", "wait:20 F1 ESC 2", "--seed", "70000", "--trace", "t.txt",
             "--png", "end.png", "--snap", "1500:a.png", "--snap", "20:b.png", "--wav", "s.wav",
             "--max-ms", "9000", "--no-cga"},
            &error);
  ASSERT_TRUE(parsed) << error;
  const ReplayOptions& o = parsed->options;
  EXPECT_FALSE(parsed->show_help);
  EXPECT_EQ(o.directory, "game");
  ASSERT_EQ(o.keys.keys.size(), 3u);
  EXPECT_EQ(o.keys.keys[0].delay_ms, 20);
  EXPECT_EQ(o.keys.keys[0].codes, (std::vector<std::uint8_t>{0, 59}));
  EXPECT_EQ(o.clock_seconds, 70000u);
  EXPECT_EQ(o.trace_file, "t.txt");
  EXPECT_EQ(o.png_file, "end.png");
  ASSERT_EQ(o.snapshots.size(), 2u);
  EXPECT_EQ(o.snapshots[0].first, 1500);
  EXPECT_EQ(o.snapshots[0].second, "a.png");
  EXPECT_EQ(o.snapshots[1].first, 20);
  EXPECT_EQ(o.wav_file, "s.wav");
  EXPECT_EQ(o.max_ms, 9000);
  EXPECT_FALSE(o.cga_available);
}

TEST(ReplayArgumentsTest, DefaultsAreTheCurrentDirectoryTheRealClockAndNoOutputs) {
  std::string error;
  const auto parsed = parse({}, &error);
  ASSERT_TRUE(parsed) << error;
  const ReplayOptions& o = parsed->options;
  EXPECT_EQ(o.directory, ".");
  EXPECT_TRUE(o.keys.keys.empty());
  EXPECT_FALSE(o.clock_seconds);
  EXPECT_TRUE(o.cga_available);
  EXPECT_FALSE(o.max_ms || o.trace_file || o.png_file || o.wav_file);
  EXPECT_TRUE(parse({"--help"}, &error)->show_help);
}

TEST(ReplayArgumentsTest, KeysFileIsReadAsAScript) {
  const auto path = std::filesystem::temp_directory_path() / "botnim_replay_keys_test.txt";
  {
    std::ofstream out(path);
    out << "6 6\nwait:100\nESC\n";
  }
  std::string error;
  const auto parsed = parse({"--keys-file", path.c_str()}, &error);
  std::filesystem::remove(path);
  ASSERT_TRUE(parsed) << error;
  ASSERT_EQ(parsed->options.keys.keys.size(), 3u);
  EXPECT_EQ(parsed->options.keys.keys[2].delay_ms, 100);
}

// A recording cut in the middle of "wait:1500 ESC": the part is left out,
// and said once; a hand-written file without a last line break is whole.
TEST(ReplayArgumentsTest, ARecordingCutShortLosesItsLastPartOfALineAndSaysSo) {
  const auto path = std::filesystem::temp_directory_path() / "botnim_replay_cut_test.keys";
  for (const bool recording : {true, false}) {
    {
      std::ofstream out(path);
      if (recording) out << recording_first_line << ": botnim-replay --keys-file FILE\n";
      out << "wait:20 6\nwait:1";
    }
    std::string error;
    const auto parsed = parse({"--keys-file", path.c_str()}, &error);
    ASSERT_TRUE(parsed) << error;
    ASSERT_EQ(parsed->options.keys.keys.size(), 1u);
    EXPECT_EQ(parsed->options.keys.trailing_wait_ms, recording ? 0 : 1);
    ASSERT_EQ(parsed->notes.size(), recording ? 1u : 0u);
    if (recording) {
      EXPECT_NE(parsed->notes[0].find("that line was left out"), std::string::npos);
    }
  }
  std::filesystem::remove(path);
}

TEST(ReplayArgumentsTest, BadArgumentsAreRefusedWithAMessageNamingThem) {
  const struct {
    std::vector<std::string_view> args;
    const char* message_part;
  } cases[] = {
      {{"--colour"}, "unknown option \"--colour\""},
      {{"game"}, "unknown option \"game\""},
      {{"--dir"}, "--dir needs a value"},
      {{"--png", "a.png", "--snap"}, "--snap needs a value"},
      {{"--seed", "-1"}, "--seed takes"},
      {{"--seed", "12x"}, "--seed takes"},
      {{"--seed", "4294967296"}, "--seed takes"},
      {{"--max-ms", "-5"}, "--max-ms takes"},
      {{"--max-ms", ""}, "--max-ms needs a value"},
      {{"--max-ms=x"}, "--max-ms takes"},
      {{"--no-cga=1"}, "--no-cga takes no value"},
      {{"--snap", "a.png"}, "--snap takes MS:FILE"},
      {{"--snap", "100:"}, "--snap takes MS:FILE"},
      {{"--snap", "x:a.png"}, "--snap takes MS:FILE"},
      {{"--keys", "1 ENTR"}, "bad key token \"ENTR\" (token 2, character 3)"},
      {{"--keys", "1", "--keys", "2"}, "give the keys once"},
      {{"--keys-file", "/nonexistent/keys.txt"},
       "--keys-file: cannot read /nonexistent/keys.txt: No such file or directory"},
      // Once read as an empty script that ran with status 0.
      {{"--keys-file", "/"}, "--keys-file: cannot read /: Is a directory"},
      // Once read without end.
      {{"--keys-file", "/dev/zero"}, "cannot read /dev/zero: is a device"},
      // A day's wait: far more sound than a WAV file holds, known at once.
      {{"--wav", "/dev/null", "--keys", "wait:86400000 ESC"}, "longer than the 22369"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parse(c.args, &error)) << c.message_part;
    EXPECT_NE(error.find(c.message_part), std::string::npos) << error;
  }
}

TEST(ReplayArgumentsTest, ALongRunWithSoundIsAllowedWhenItsBoundFits) {
  // The same day-long script, stopped after a minute: the WAV holds that.
  EXPECT_TRUE(parse({"--wav", "/dev/null", "--keys", "wait:86400000 ESC", "--max-ms", "60000"}));
  // Without --wav, any length goes.
  EXPECT_TRUE(parse({"--keys", "wait:86400000 ESC"}));
}

TEST(ReplayArgumentsTest, AKeyFileThatIsANamedPipeIsRefusedAtOnce) {
  const auto fifo =
      std::filesystem::temp_directory_path() / ("botnim_keys_fifo_" + std::to_string(::getpid()));
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string error;
  // Reading it as a file would wait for a writer for ever.
  EXPECT_FALSE(parse({"--keys-file", fifo.string()}, &error));
  std::filesystem::remove(fifo);
  EXPECT_NE(error.find("is a named pipe"), std::string::npos) << error;
}

}  // namespace
}  // namespace botnim
