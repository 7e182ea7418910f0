/*
 * Checks how the three 16-bit settings travel between the program's record and CONFIG.BOT, six
 * bytes with the low byte of each first. Each test puts a file or values in place, calls the real
 * read or save, then compares the record, the raw bytes or the trace of file opens. Both calls
 * work on the shared program record and find the file through the machine's game directory, so the
 * fixture sets that directory before the test body runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "game_files_fixture.h"
#include "machine_fixture.h"
#include "shell/settings_file.h"

namespace botnim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives an empty vector, the same as an empty file.
Bytes file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SettingsFileTest : public testing::MachineTest {
 protected:
  void SetUp() override { m().set_game_directory(files_.path()); }
  std::filesystem::path config() const { return files_.path() / "CONFIG.BOT"; }
  void read() { opened_ = read_settings(); }
  bool opened_ = false;  // what the last read answered
  testing::GameFilesDirectory files_;
};

TEST_F(SettingsFileTest, MissingFileFailsAndLeavesTheRecord) {
  read();
  EXPECT_FALSE(opened_);
  EXPECT_EQ(program.settings.delay_count, 5000);
  EXPECT_EQ(program.settings.palette, 2);
  EXPECT_EQ(program.settings.speed_mark, 1);
}

struct ReadCase {
  const char* what;
  Bytes file;
  int delay, palette, mark;
};

TEST_F(SettingsFileTest, ReadsAsManyBytesAsTheFileHoldsIntoTheRecord) {
  const ReadCase cases[] = {
      {"empty", {}, 5000, 2, 1},
      {"two bytes", {0xE8, 0x03}, 1000, 2, 1},
      // The fifth byte replaces only the low byte of the mark; the high byte
      // stays that of the 1 the record held.
      {"five bytes", {0x10, 0x27, 0x01, 0x00, 0x3A}, 10000, 1, 58},
      {"six bytes", {0x88, 0x13, 0x02, 0x00, 0x1C, 0x00}, 5000, 2, 28},
      {"eight bytes", {0x00, 0x7D, 0x03, 0x00, 0x3B, 0x00, 0xFF, 0xFF}, 32000, 3, 59},
      {"out of range, unchanged", {0xFB, 0xFF, 0x09, 0x00, 0xC8, 0x00}, -5, 9, 200},
  };
  for (const auto& c : cases) {
    // Short files leave part of the record alone, so each case needs the starting values 5000, 2
    // and 1 back; otherwise the case before would show through.
    program = ProgramState{};
    files_.write("CONFIG.BOT", c.file);
    read();
    EXPECT_TRUE(opened_) << c.what;
    EXPECT_EQ(program.settings.delay_count, c.delay) << c.what;
    EXPECT_EQ(program.settings.palette, c.palette) << c.what;
    EXPECT_EQ(program.settings.speed_mark, c.mark) << c.what;
  }
}

TEST_F(SettingsFileTest, ShortFileKeepsWhateverTheRecordHeldBeforeByteByByte) {
  // Every byte here differs, so a kept or replaced one can be told apart: 0xCC lands in the low
  // byte of 0x0102 and gives 0x01CC.
  program.settings = {.delay_count = 0x1234, .palette = 0x0102, .speed_mark = 0x0A0B};
  files_.write("CONFIG.BOT", {0xAA, 0xBB, 0xCC});
  read();
  EXPECT_EQ(program.settings.delay_count, static_cast<std::int16_t>(0xBBAA));
  EXPECT_EQ(program.settings.palette, 0x01CC);
  EXPECT_EQ(program.settings.speed_mark, 0x0A0B);
}

TEST_F(SettingsFileTest, SaveWritesExactlySixLittleEndianBytesOverALongerFile) {
  // Ten bytes are longer than a save, so a file that was not cut to length would still end in
  // 0x55.
  files_.write("CONFIG.BOT", Bytes(10, 0x55));
  program.settings = {.delay_count = 32000, .palette = 2, .speed_mark = 1};
  save_settings();
  EXPECT_EQ(file_bytes(config()), (Bytes{0x00, 0x7D, 0x02, 0x00, 0x01, 0x00}));
  // Negative values are stored in two's complement: -2 is 0xFFFE, written FE FF, and 300 is
  // 0x012C, written 2C 01.
  program.settings = {.delay_count = -2, .palette = -1, .speed_mark = 300};
  save_settings();
  EXPECT_EQ(file_bytes(config()), (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0x2C, 0x01}));

  // And what was saved reads back the same.
  program.settings = {};
  read();
  EXPECT_EQ(program.settings.delay_count, -2);
  EXPECT_EQ(program.settings.palette, -1);
  EXPECT_EQ(program.settings.speed_mark, 300);
}

TEST_F(SettingsFileTest, SavingWhereNoFileCanBeWrittenChangesNothing) {
  // A directory in the file's place cannot be opened for writing.
  std::filesystem::create_directory(config());
  program.settings = {.delay_count = 7, .palette = 1, .speed_mark = 3};
  save_settings();
  EXPECT_TRUE(std::filesystem::is_directory(config()));
  // Comparing the whole list also shows that a failed save tries to open the file just once.
  EXPECT_EQ(events_starting("open CONFIG.BOT"),
            (std::vector<std::string>{"open CONFIG.BOT wb fail"}));
  // Nor can it be read: the read fails and the record stays.
  read();
  EXPECT_FALSE(opened_);
  EXPECT_EQ(program.settings.delay_count, 7);
}

}  // namespace
}  // namespace botnim
