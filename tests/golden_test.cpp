// Golden runs: seeded whole runs of the program whose trace, end screen and
// ending are kept in tests/golden/. Each run must reproduce its files exactly;
// a difference names the first line (or pixel) that differs. With
// BOTNIM_UPDATE_GOLDEN=1 in the environment the files are written anew
// instead (scripts/update-golden.sh), and the diff must then be read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/common/key_script.h"
#include "machine/png_file.h"
#include "tools/replay/replay.h"

namespace botnim {
namespace {

namespace fs = std::filesystem;

const fs::path golden_dir = fs::path(BOTNIM_SOURCE_DIR) / "tests" / "golden";

// One line of cases.txt. The name serves both as the test's name and as the stem of its three
// golden files, the seed becomes the run's clock, and the setup word selects how the game
// directory or machine differs from the normal one.
struct GoldenCase {
  std::string name;
  std::uint32_t seed = 0;
  std::string setup;
  std::string keys;
};

// How a failing case names itself.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

std::vector<GoldenCase> read_cases() {
  std::vector<GoldenCase> cases;
  std::ifstream in(golden_dir / "cases.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    GoldenCase c;
    fields >> c.name >> c.seed >> c.setup;
    // The keys are the rest of the line, spaces included: "a 7 missing 1 2 ESC" gives name a, seed
    // 7, setup missing and keys " 1 2 ESC".
    std::getline(fields, c.keys);
    cases.push_back(c);
  }
  return cases;
}

std::string read_text(const fs::path& path) {
  // Binary mode keeps every byte as it is, which matters because CONFIG.BOT and the image files
  // are read here too. A file that cannot be opened reads as empty text.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_text(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "" when equal, else the first differing line with three lines around it.
std::string first_difference(const std::string& expected, const std::string& actual) {
  const auto want = lines_of(expected);
  const auto got = lines_of(actual);
  // Ends at the first unequal line, or at the length of the shorter text when one is the beginning
  // of the other.
  std::size_t i = 0;
  while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
  if (i == want.size() && i == got.size()) return "";
  std::ostringstream out;
  out << "first difference at line " << i + 1 << "\n";
  // Context stops at the start of the text: a difference at index 10 shows lines from index 7, one
  // at index 1 shows them from 0. These lines are equal on both sides, so they are printed once.
  const std::size_t from = i >= 3 ? i - 3 : 0;
  for (std::size_t k = from; k < i; ++k) out << "    " << want[k] << "\n";
  // Lines marked - are the expected ones and + the actual ones; when one text has ended, only the
  // other side is printed.
  for (std::size_t k = i; k < i + 3 && k < want.size(); ++k) out << "  - " << want[k] << "\n";
  for (std::size_t k = i; k < i + 3 && k < got.size(); ++k) out << "  + " << got[k] << "\n";
  return out.str();
}

// A fresh game directory of the built files, changed as the case's setup says.
class GameDirectory {
 public:
  explicit GameDirectory(const std::string& setup) {
    // The process id separates test processes running at once, and the counter separates the cases
    // within one process.
    static int counter = 0;
    path_ = fs::temp_directory_path() /
            ("botnim_golden_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    // Process ids are reused, so a directory of the same name may remain from a run that was
    // killed.
    fs::remove_all(path_);
    fs::create_directories(path_);
    for (const auto& entry : fs::directory_iterator(BOTNIM_PLAY_DIR)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && name.ends_with(".BIN"))
        fs::copy_file(entry.path(), path_ / name);
    }
    // The settings as the build made them, never the copy in play/.
    fs::copy_file(BOTNIM_SHIPPED_SETTINGS, path_ / "CONFIG.BOT");
    // A setup word not listed here leaves the files unchanged. That includes "no_cga", which the
    // test itself turns into a machine option.
    if (setup == "damaged") {
      resize("HEAD_C.BIN", 40);      // cut short: the rest of its buffer stays zero
      resize("ARMS_E.BIN", 0);       // empty
      resize("SCREEN.BIN", 16'100);  // too long: the extra bytes are not read
      write_bytes("BLOW_B.BIN", {0xff, 0x7f, 0xff, 0x7f});  // a header promising far more
    } else if (setup == "missing") {
      fs::remove(path_ / "FIRE_D.BIN");
    } else if (setup == "short_config") {
      // Leaves a file of exactly three bytes, because write_bytes empties CONFIG.BOT before
      // writing.
      write_bytes("CONFIG.BOT", {0x10, 0x27, 0x01});
    }
  }
  ~GameDirectory() {
    // The error_code overload is used so that a failed removal does not throw out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // A copy would share the path, and the first of the two to be destroyed would delete the
  // directory under the other.
  GameDirectory(const GameDirectory&) = delete;
  GameDirectory& operator=(const GameDirectory&) = delete;

  const fs::path& path() const { return path_; }

  // Bytes are written as spaced hex pairs, such as "10 27 01", while "none" tells an absent file
  // from an existing one without bytes, which gives "empty".
  std::string config_hex() const {
    if (!fs::exists(path_ / "CONFIG.BOT")) return "none";
    std::string hex;
    for (const char c : read_text(path_ / "CONFIG.BOT")) {
      // Plain char may be signed; without the cast a byte such as 0xEE could be negative and index
      // outside the digits.
      const auto byte = static_cast<unsigned char>(c);
      static const char digits[] = "0123456789abcdef";
      if (!hex.empty()) hex += ' ';
      hex += digits[byte >> 4];
      hex += digits[byte & 15];
    }
    return hex.empty() ? "empty" : hex;
  }

 private:
  void resize(const std::string& name, std::uintmax_t size) { fs::resize_file(path_ / name, size); }
  void write_bytes(const std::string& name, const std::vector<unsigned char>& bytes) {
    // For an image the new bytes are laid over the start and the rest is kept, so only the header
    // changes and the length stays the same.
    auto contents = read_text(path_ / name);
    if (name == "CONFIG.BOT") contents.clear();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (i < contents.size())
        contents[i] = static_cast<char>(bytes[i]);
      else
        contents += static_cast<char>(bytes[i]);
    }
    write_text(path_ / name, contents);
  }
  fs::path path_;
};

const char* ending_name(ReplayResult::Ending ending) {
  // There is no default, so a compiler can warn when an ending is added without a name. The last
  // case shares the final return.
  switch (ending) {
    case ReplayResult::Ending::program_ended:
      return "program_ended";
    case ReplayResult::Ending::script_ended:
      return "script_ended";
    case ReplayResult::Ending::time_limit:
      return "time_limit";
    case ReplayResult::Ending::quit_requested:
      break;
  }
  return "quit_requested";
}

// The ending in a few lines: how the run ended, the runner's status, what the
// program printed to the terminal and the CONFIG.BOT it left.
std::string summary(const ReplayResult& result, const GameDirectory& directory) {
  // These lines are the contents of the .end files; a change of wording or order makes every
  // golden case differ until the files are written anew.
  std::ostringstream out;
  out << "ending " << ending_name(result.ending) << "\n";
  out << "status " << result.exit_status << "\n";
  out << "terminal \"" << result.terminal_output << "\"\n";
  out << "virtual_ms " << result.virtual_ms << "\n";
  out << "config " << directory.config_hex() << "\n";
  return out.str();
}

bool updating() {
  const char* value = std::getenv("BOTNIM_UPDATE_GOLDEN");
  return value && std::string(value) == "1";
}

class GoldenRun : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenRun, ReproducesItsTraceEndScreenAndEnding) {
  const GoldenCase& c = GetParam();
  // Must outlive the run, since summary reads the CONFIG.BOT the program left in it.
  GameDirectory directory(c.setup);
  KeyScriptError error;
  const auto script = parse_key_script(c.keys, &error);
  ASSERT_TRUE(script) << error.message();
  ReplayOptions options;
  options.directory = directory.path();
  options.keys = *script;
  options.clock_seconds = c.seed;
  options.cga_available = c.setup != "no_cga";
  // One hour of the run's own milliseconds, so a script that never finishes ends as time_limit
  // instead of hanging.
  options.max_ms = 3'600'000;
  options.capture_trace = true;
  const ReplayResult result = run_replay(options);
  ASSERT_TRUE(result.errors.empty());
  const std::string end = summary(result, directory);

  // The golden paths below are built on copies of this one because concat changes the path it is
  // called on.
  const fs::path base = golden_dir / c.name;
  // Update mode returns before any comparison, so a passing run in this mode says nothing about
  // whether the output is unchanged.
  if (updating()) {
    write_text(fs::path(base).concat(".trace"), result.trace);
    write_text(fs::path(base).concat(".end"), end);
    ASSERT_TRUE(write_screen_png(fs::path(base).concat(".png"), result.final_screen));
    return;
  }

  // Trace and ending are checked with EXPECT, so one run reports differences in both and still
  // goes on to the picture.
  const std::string trace_difference =
      first_difference(read_text(fs::path(base).concat(".trace")), result.trace);
  EXPECT_EQ(trace_difference, "") << c.name << ".trace\n" << trace_difference;
  const std::string end_difference =
      first_difference(read_text(fs::path(base).concat(".end")), end);
  EXPECT_EQ(end_difference, "") << c.name << ".end\n" << end_difference;

  int width = 0, height = 0;
  std::vector<std::uint8_t> expected;
  std::string png_error;
  ASSERT_TRUE(read_png_rgb(fs::path(base).concat(".png"), &width, &height, &expected, &png_error))
      << png_error;
  // The sizes must match before the pixels are compared, because the loop below indexes both
  // pictures by the length of the actual one.
  ASSERT_EQ(width, screen_width);
  ASSERT_EQ(height, screen_height);
  const auto actual = screen_rgb(result.final_screen);
  std::size_t differing = 0, first = actual.size();
  // Three bytes make a pixel, and a pixel counts once however many of its colours differ. With a
  // width of 320, byte 963 is pixel 321, reported as x 1, y 1.
  for (std::size_t i = 0; i < actual.size(); i += 3)
    if (actual[i] != expected[i] || actual[i + 1] != expected[i + 1] ||
        actual[i + 2] != expected[i + 2]) {
      if (differing++ == 0) first = i / 3;
    }
  EXPECT_EQ(differing, 0u) << c.name << ".png: first differing pixel at x " << first % screen_width
                           << ", y " << first / screen_width;
}

// Each case becomes a test of its own, named after it. GoogleTest wants such names unique and made
// of letters, digits and underscores, which limits the names usable in cases.txt.
INSTANTIATE_TEST_SUITE_P(Golden, GoldenRun, ::testing::ValuesIn(read_cases()),
                         [](const ::testing::TestParamInfo<GoldenCase>& param_info) {
                           return param_info.param.name;
                         });

}  // namespace
}  // namespace botnim
