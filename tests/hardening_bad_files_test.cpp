// Damaged and hostile game files: every image kind cut short, empty, too
// long or with a lying header, settings files of every short length and of
// random bytes, and a CONFIG.BOT that cannot be read or written. Each case
// is run through the loader and drawn, and through the whole program, which
// must start, play and end with status 0 where the files can be opened.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "figures/figures.h"
#include "figures/image_catalogue.h"
#include "game_files_fixture.h"
#include "hardening_run_fixture.h"
#include "machine/services.h"
#include "machine_fixture.h"
#include "shell/program_state.h"
#include "shell/settings_file.h"

namespace botnim {
namespace {

namespace fs = std::filesystem;
using testing::GameFilesDirectory;

// One file of each image kind, with its box, its buffer in the store and a
// place where a picture of its box lies wholly on the screen.
struct ImageKind {
  const char* file;
  int width, height;
  std::size_t size;
  std::function<const ImageBuffer&(const SpriteStore&)> entry;
  int x, y;
};

const std::vector<ImageKind>& image_kinds() {
  static const std::vector<ImageKind> kinds = {
      {"HEAD_C.BIN", 24, 18, 112,
       [](const SpriteStore& s) -> const ImageBuffer& { return s.head_frames[2]; }, 40, 30},
      {"BLINK_I.BIN", 24, 18, 112,
       [](const SpriteStore& s) -> const ImageBuffer& { return s.blink_frames[8]; }, 41, 30},
      {"FIRE_F.BIN", 24, 18, 112,
       [](const SpriteStore& s) -> const ImageBuffer& { return s.fire_frames[5]; }, 42, 31},
      {"BODY.BIN", 24, 27, 166,
       [](const SpriteStore& s) -> const ImageBuffer& { return s.body_image; }, 43, 48},
      {"BLOW_B.BIN", 24, 42, 256,
       [](const SpriteStore& s) -> const ImageBuffer& { return s.blow_frames[1]; }, 97, 100},
      {"ARMS_E.BIN", 10, 18, 58,
       [](const SpriteStore& s) -> const ImageBuffer& { return s.arm_frames[4]; }, 96, 38},
      {"SCREEN.BIN", 320, 200, 16004,
       [](const SpriteStore& s) -> const ImageBuffer& { return s.screen_image; }, 0, 0},
  };
  return kinds;
}

std::vector<std::uint8_t> with_header(std::uint16_t width_bits, std::uint16_t height,
                                      std::size_t size) {
  std::vector<std::uint8_t> bytes(size < 4 ? 4 : size);
  for (std::size_t i = 4; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  bytes[0] = static_cast<std::uint8_t>(width_bits & 0xFF);
  bytes[1] = static_cast<std::uint8_t>(width_bits >> 8);
  bytes[2] = static_cast<std::uint8_t>(height & 0xFF);
  bytes[3] = static_cast<std::uint8_t>(height >> 8);
  return bytes;
}

// A damaged file for a kind, and whether put_image may draw the buffer the
// loader makes of it (the header says what is drawn, never the box).
struct Damage {
  const char* name;
  std::function<std::vector<std::uint8_t>(const ImageKind&)> make;
  bool draws;
  const char* except_for = nullptr;  // the one file for which `draws` is the other way round
};

std::uint16_t bits_of(const ImageKind& k) { return static_cast<std::uint16_t>(2 * k.width); }
std::uint16_t rows_of(const ImageKind& k) { return static_cast<std::uint16_t>(k.height); }

const std::vector<Damage>& damages() {
  static const std::vector<Damage> table = {
      // A short file leaves the rest of the buffer zero; its header is whole.
      {"truncated",
       [](const ImageKind& k) { return with_header(bits_of(k), rows_of(k), k.size / 2); }, true},
      {"header only", [](const ImageKind& k) { return with_header(bits_of(k), rows_of(k), 4); },
       true},
      {"empty", [](const ImageKind&) { return std::vector<std::uint8_t>{}; }, false},
      {"oversized",
       [](const ImageKind& k) { return with_header(bits_of(k), rows_of(k), k.size + 300); }, true},
      {"width 0", [](const ImageKind& k) { return with_header(0, rows_of(k), k.size); }, false},
      {"height 0", [](const ImageKind& k) { return with_header(bits_of(k), 0, k.size); }, false},
      {"width 16385 bits",
       [](const ImageKind& k) { return with_header(16385, rows_of(k), k.size); }, false},
      {"top bit of height",
       [](const ImageKind& k) {
         return with_header(bits_of(k), static_cast<std::uint16_t>(rows_of(k) | 0x8000), k.size);
       },
       false},
      // One row more than the buffer holds: drawing it would read past the end.
      {"header past buffer",
       [](const ImageKind& k) {
         return with_header(bits_of(k), static_cast<std::uint16_t>(rows_of(k) + 1), k.size);
       },
       false},
      // The background's header on a figure's file: far more rows than its buffer.
      {"screen header", [](const ImageKind& k) { return with_header(640, 200, k.size); }, false,
       "SCREEN.BIN"},
      // A smaller picture than the box draws only its own rectangle.
      {"smaller header", [](const ImageKind& k) { return with_header(6, 2, k.size); }, true},
  };
  return table;
}

class BadImageFileTest : public testing::MachineTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(enter_graphics_mode(), 1);
    m().set_game_directory(files_.path());
  }
  GameFilesDirectory files_;
};

TEST_F(BadImageFileTest, EveryDamageToEveryKindLoadsToItsSizeAndDrawsOnlyWhatTheHeaderAllows) {
  for (const ImageKind& kind : image_kinds()) {
    for (const Damage& damage : damages()) {
      SCOPED_TRACE(std::string(kind.file) + ", " + damage.name);
      const std::vector<std::uint8_t> file = damage.make(kind);
      files_.write(kind.file, file);
      program = ProgramState{};
      // The file opens, so loading reports no failure whatever it holds.
      EXPECT_TRUE(load_sprites());
      const ImageBuffer& buffer = kind.entry(program.sprites);
      ASSERT_EQ(buffer.bytes.size(), kind.size);
      for (std::size_t i = 0; i < buffer.bytes.size(); ++i)
        ASSERT_EQ(buffer.bytes[i], i < file.size() ? file[i] : 0) << "byte " << i;

      // Draw on a screen of colour 1 with copy: the image's own rectangle
      // takes its pixels, and nothing outside it changes.
      auto& pixels = screen().pixels_unmarked();
      pixels.fill(1);
      const CgaScreen::Pixels before = pixels;
      put_image(kind.x, kind.y, buffer, ImageAction::copy);
      const bool draws = damage.except_for && kind.file == std::string(damage.except_for)
                             ? !damage.draws
                             : damage.draws;
      if (!draws) {
        EXPECT_TRUE(screen().pixels() == before) << "a picture that cannot be drawn changed pixels";
        continue;
      }
      const int w = buffer.width_bits() / 2;
      const int h = buffer.height();
      int changed_outside = 0, wrong_inside = 0;
      for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) {
          const bool inside = x >= kind.x && x < kind.x + w && y >= kind.y && y < kind.y + h;
          if (!inside)
            changed_outside += screen().pixel(x, y) != 1;
          else
            wrong_inside += screen().pixel(x, y) != image_pixel(buffer, x - kind.x, y - kind.y);
        }
      EXPECT_EQ(changed_outside, 0);
      EXPECT_EQ(wrong_inside, 0);
    }
    // Put the good file back for the next kind.
    files_.write(kind.file, with_header(bits_of(kind), rows_of(kind), kind.size));
  }
}

// Whole runs: the program starts, plays a move, lets the game be cancelled,
// and quits, with every image file damaged the same way.
class BadFilesRunTest : public testing::HardeningRunTest {
 protected:
  // Player 1 takes three from row 2, Player 2 cancels with ESC, any key
  // leaves the end screen, ESC quits from the menu.
  static constexpr const char* one_game = "ENTER 2 3 ESC x ESC";
};

TEST_F(BadFilesRunTest, EveryDamageToEveryFileStillStartsPlaysAndEnds) {
  for (const Damage& damage : damages()) {
    SCOPED_TRACE(damage.name);
    for (const ImageFile& picture : image_catalogue()) {
      const std::size_t size = image_size(0, 0, picture.width - 1, picture.height - 1);
      const ImageKind kind{picture.name.c_str(), picture.width, picture.height, size, {}, 0, 0};
      files_.write(picture.name, damage.make(kind));
    }
    const ReplayResult result = run(one_game);
    EXPECT_EQ(result.ending, ReplayResult::Ending::program_ended);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.terminal_output, "");
    EXPECT_EQ(config().size(), settings_file_size);
    // The game really ran: both moves were asked for and the end screen shown.
    EXPECT_FALSE(starting(events(result), "key").empty());
    EXPECT_NE(result.trace.find("Player 2"), std::string::npos);
  }
}

TEST_F(BadFilesRunTest, AMissingFileOfEachKindEndsWithTheMessageAndSavesNothing) {
  for (const ImageKind& kind : image_kinds()) {
    SCOPED_TRACE(kind.file);
    files_.remove(kind.file);
    const ReplayResult result = run("ESC");
    EXPECT_EQ(result.ending, ReplayResult::Ending::program_ended);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.terminal_output, "Cannot Load Necessary Files.");
    EXPECT_FALSE(config_exists());
    files_.write(kind.file, with_header(bits_of(kind), rows_of(kind), kind.size));
  }
}

TEST_F(BadFilesRunTest, AnImageFileThatIsADirectoryCountsAsMissing) {
  files_.remove("BLOW_F.BIN");
  fs::create_directory(files_.path() / "BLOW_F.BIN");
  const ReplayResult result = run("ESC");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.terminal_output, "Cannot Load Necessary Files.");
}

// The bytes a run saves when it quits at once: the file's bytes laid over
// the record's first contents (5000, 2, 1), or the defaults without a file.
std::vector<std::uint8_t> overlay(const std::vector<std::uint8_t>& file) {
  auto record = settings_bytes(Settings{});
  for (std::size_t i = 0; i < record.size() && i < file.size(); ++i) record[i] = file[i];
  return {record.begin(), record.end()};
}

TEST_F(BadFilesRunTest, SettingsFilesOfZeroToEightBytesAreTakenByteByByte) {
  const std::vector<std::uint8_t> full = {0x10, 0x27, 0x03, 0x00, 0x2A, 0x00, 0xEE, 0xFF};
  for (std::size_t length = 0; length <= full.size(); ++length) {
    SCOPED_TRACE("CONFIG.BOT of " + std::to_string(length) + " bytes");
    const std::vector<std::uint8_t> file(full.begin(), full.begin() + static_cast<long>(length));
    write_config(file);
    const ReplayResult result = run("ESC");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(config(), overlay(file));
  }
}

TEST_F(BadFilesRunTest, SettingsOfRandomBytesNeverStopTheProgram) {
  // Out-of-range speeds, palettes and marks are used as they stand: the
  // menu, a game and the speed keys must all cope with them.
  std::mt19937 random(20240611);
  for (int round = 0; round < 12; ++round) {
    std::vector<std::uint8_t> file(random() % 10);
    for (auto& b : file) b = static_cast<std::uint8_t>(random());
    SCOPED_TRACE("round " + std::to_string(round));
    write_config(file);
    ReplayResult result = run("ESC");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(config(), overlay(file));

    write_config(file);
    result = run("+ - - 6 3 ENTER 1 1 ESC x ESC");
    EXPECT_EQ(result.ending, ReplayResult::Ending::program_ended);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(config().size(), settings_file_size);
  }
}

TEST_F(BadFilesRunTest, AConfigFileThatIsADirectoryMeansDefaultsAndNoSave) {
  fs::create_directory(files_.path() / "CONFIG.BOT");
  const ReplayResult result = run("+ ESC");
  EXPECT_EQ(result.ending, ReplayResult::Ending::program_ended);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.terminal_output, "");
  EXPECT_TRUE(fs::is_directory(files_.path() / "CONFIG.BOT"));
  const auto lines = events(result);
  EXPECT_EQ(starting(lines, "open CONFIG.BOT"),
            (std::vector<std::string>{"open CONFIG.BOT rb fail", "open CONFIG.BOT wb fail"}));
  // Without the file the menu starts from the defaults: palette 2.
  EXPECT_FALSE(starting(lines, "palette 2").empty());
}

// A named pipe is no file the program can use: opening one the ordinary way
// would wait forever for the other end. It must count as missing instead.
TEST_F(BadFilesRunTest, NamedPipesInPlaceOfFilesCountAsMissingAndNeverBlock) {
  ASSERT_EQ(::mkfifo((files_.path() / "CONFIG.BOT").c_str(), 0644), 0);
  ReplayResult result = run("+ ESC");
  EXPECT_EQ(result.ending, ReplayResult::Ending::program_ended);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(starting(events(result), "open CONFIG.BOT"),
            (std::vector<std::string>{"open CONFIG.BOT rb fail", "open CONFIG.BOT wb fail"}));
  EXPECT_FALSE(starting(events(result), "palette 2").empty());

  files_.remove("BODY.BIN");
  ASSERT_EQ(::mkfifo((files_.path() / "BODY.BIN").c_str(), 0644), 0);
  result = run("ESC");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.terminal_output, "Cannot Load Necessary Files.");
}

TEST_F(BadFilesRunTest, ADirectoryWithoutWritePermissionLosesTheSettingsSilently) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root; see the directory case";
  write_config({0x64, 0x00, 0x01, 0x00, 0x05, 0x00});
  fs::permissions(files_.path() / "CONFIG.BOT", fs::perms::owner_read | fs::perms::group_read);
  fs::permissions(files_.path(), fs::perms::owner_read | fs::perms::owner_exec);
  const ReplayResult result = run("+ ESC");
  fs::permissions(files_.path(), fs::perms::owner_all);
  EXPECT_EQ(result.ending, ReplayResult::Ending::program_ended);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.terminal_output, "");
  // The file was read but could not be rewritten: it keeps its old bytes.
  EXPECT_EQ(config(), (std::vector<std::uint8_t>{0x64, 0x00, 0x01, 0x00, 0x05, 0x00}));
}

}  // namespace
}  // namespace botnim
