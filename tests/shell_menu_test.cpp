// Whole runs through the start-up, the main menu, its keys and its exit.
#include <gtest/gtest.h>

#include <algorithm>

#include "shell_run_fixture.h"

namespace botnim {
namespace {

using Lines = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;
using Ending = ReplayResult::Ending;

// Adds nothing to the shared fixture; it gives these runs a suite name of their own. The using
// line below lets option_lines, a free function, reach the fixture's static starting().
class MenuRunTest : public testing::ShellRunTest {};
using testing::ShellRunTest;

// Gives the position of the first match, or -1 when the line is absent. Since -1 sorts before each
// real position, an "earlier than" check proves something only when its left-hand line is known to
// be there.
std::ptrdiff_t index_of(const Lines& lines, const std::string& line) {
  const auto it = std::find(lines.begin(), lines.end(), line);
  return it == lines.end() ? -1 : it - lines.begin();
}

// Keeps the remaining lines in their order. rfind(p, 0) can match only at position 0, so a prefix
// found further inside a line does not drop it.
Lines without(const Lines& lines, std::initializer_list<const char*> prefixes) {
  Lines out;
  for (const auto& line : lines) {
    bool drop = false;
    for (const char* p : prefixes) drop = drop || line.rfind(p, 0) == 0;
    if (!drop) out.push_back(line);
  }
  return out;
}

// The menu pass's lines from row 11 to row 16: the options.
Lines option_lines(const Lines& pass) {
  // The block is found by its neighbours, not by a line count, because it has eight lines when row
  // 13 is blanked and nine when it shows the computer's ability. The row 18 line ends the range
  // and is not part of it.
  const Lines texts = ShellRunTest::starting(pass, "text ");
  const auto from = std::find(texts.begin(), texts.end(), "text 11 8 \"<3> Who starts?:  \"");
  const auto to =
      std::find(texts.begin(), texts.end(), "text 18 6 \"<-> slower..........faster <+>\"");
  // Missing or reversed ends would make an invalid range. The placeholder line equals no expected
  // block, so the caller's comparison fails and prints why.
  if (from == texts.end() || to == texts.end() || from > to) return {"no menu pass"};
  return {from, to};
}

// The exact 19 lines of a pass with default settings, in drawing order. On row 19 the scale comes
// first and the marker is printed over it. The log spells the marker's unprintable byte as the
// four characters \x18, hence the doubled backslash.
const Lines first_menu_pass = {
    "text 6 8 \"<1> Play Botling Nim\"",
    "text 7 8 \"<2> Quit Botling Nim\"",
    "text 9 8 \"<F1> for Help Screen\"",
    "text 11 8 \"<3> Who starts?:  \"",
    "text 11 26 \"Player 1\"",
    "text 12 8 \"<4> Player Two?:  \"",
    "text 12 26 \"Player 2\"",
    "text 13 8 \"                            \"",
    "text 15 8 \"<6> Set palette:  Number 2\"",
    "text 16 8 \"<7> Set effects:  \"",
    "text 16 26 \"Sound on\"",
    "text 18 6 \"<-> slower..........faster <+>\"",
    "text 19 6 \" ____________________________ \"",
    "text 19 6 \"\\x18\"",
    "text 22 7 \"Botling Nim: Nim with robots\"",
    "image HEAD_C.BIN 240 20 copy drawn",
    "image BODY.BIN 240 38 copy drawn",
    "image ARMS_B.BIN 256 38 copy drawn",
    "image ARMS_I.BIN 240 38 copy drawn",
};

TEST_F(MenuRunTest, StartUpRunsEveryStepInOrderAndQuitSavesAndRestores) {
  // The clock value does not fit in 16 bits, which shows what the seed keeps of it: the low word
  // 0x2345, which is 9029.
  clock_ = 0x12345;
  const ReplayResult result = run("2");
  EXPECT_EQ(result.ending, Ending::program_ended);
  EXPECT_EQ(result.exit_status, 0);
  const Lines lines = events(result);
  // With the drawing, file and pause lines taken out, what is left must match exactly, so a second
  // mode change, seed or palette choice would fail here. Key 50 is the character code of "2".
  EXPECT_EQ(without(lines, {"image", "open", "text", "steps"}),
            (Lines{"mode cga", "background 0", "clear", "seed 9029", "palette 2", "key 50",
                   "mode restore", "exit 0"}));

  const Lines opens = starting(lines, "open ");
  // One failed read of the settings, 42 image files at indexes 1 to 42, and one write of the
  // settings on quitting: 44 in all.
  ASSERT_EQ(opens.size(), 44u);
  EXPECT_EQ(opens.front(), "open CONFIG.BOT rb fail");
  EXPECT_EQ(opens[1], "open HEAD_A.BIN rb ok");
  EXPECT_EQ(opens[42], "open SCREEN.BIN rb ok");
  EXPECT_EQ(opens.back(), "open CONFIG.BOT wb ok");

  // The order checks form a chain. "palette 2" is already known to be present, so a missing
  // loading text, at -1, fails the first comparison instead of slipping through the second.
  const auto loading = index_of(lines, "text 18 7 \"Loading Program\"");
  EXPECT_LT(index_of(lines, "palette 2"), loading);
  EXPECT_LT(loading, index_of(lines, "open HEAD_A.BIN rb ok"));
  const auto background = index_of(lines, "image SCREEN.BIN 0 0 copy drawn");
  EXPECT_LT(index_of(lines, "open SCREEN.BIN rb ok"), background);
  // The first pass follows the background exactly, and the key comes after it.
  ASSERT_GE(background, 0);
  const Lines pass(
      lines.begin() + background + 1,
      lines.begin() + background + 1 + static_cast<std::ptrdiff_t>(first_menu_pass.size()));
  EXPECT_EQ(pass, first_menu_pass);
  // No settings were found, so the defaults went back into the file.
  EXPECT_EQ(config(), (Bytes{0x00, 0x7D, 0x02, 0x00, 0x01, 0x00}));
}

// One row of the table: the keys pressed from a default start, then what the next menu pass must
// show. An empty key string checks the untouched menu.
struct OptionCase {
  const char* keys;
  const char* who_starts;
  const char* player_two;
  const char* ability;  // nullptr: row 13 blanked
  int palette;
  const char* sound;
};

TEST_F(MenuRunTest, OptionKeysChangeWhatTheNextPassShows) {
  const OptionCase cases[] = {
      {"", "Player 1", "Player 2", nullptr, 2, "Sound on"},
      {"3", "Player 2", "Player 2", nullptr, 2, "Sound on"},
      {"3 3", "Player 1", "Player 2", nullptr, 2, "Sound on"},
      {"4", "Player 1", "Computer", "[Normal]", 2, "Sound on"},
      {"4 3", "Computer", "Computer", "[Normal]", 2, "Sound on"},
      {"4 3 3", "Player 1", "Computer", "[Normal]", 2, "Sound on"},
      // "4" while the opponent starts carries the starter over to its new form.
      {"3 4", "Computer", "Computer", "[Normal]", 2, "Sound on"},
      {"3 4 4", "Player 2", "Player 2", nullptr, 2, "Sound on"},
      // "5" works unseen while Player 2 is a person.
      {"5", "Player 1", "Player 2", nullptr, 2, "Sound on"},
      {"5 4", "Player 1", "Computer", "[Stupid]", 2, "Sound on"},
      {"4 5 5", "Player 1", "Computer", "[Bright]", 2, "Sound on"},
      {"4 5 5 5", "Player 1", "Computer", "[Normal]", 2, "Sound on"},
      {"6", "Player 1", "Player 2", nullptr, 3, "Sound on"},
      {"6 6", "Player 1", "Player 2", nullptr, 0, "Sound on"},
      {"6 6 6", "Player 1", "Player 2", nullptr, 1, "Sound on"},
      {"6 6 6 6", "Player 1", "Player 2", nullptr, 2, "Sound on"},
      {"7", "Player 1", "Player 2", nullptr, 2, "No sound"},
      {"7 7", "Player 1", "Player 2", nullptr, 2, "Sound on"},
      // Keys outside the table change nothing.
      {"a 8 0 SPACE TAB code:200", "Player 1", "Player 2", nullptr, 2, "Sound on"},
  };
  for (const auto& c : cases) {
    // The script runs out without a quit key, so no settings are saved and each case starts again
    // from the defaults.
    const ReplayResult result = run(c.keys);
    EXPECT_EQ(result.ending, Ending::script_ended) << c.keys;
    Lines expected = {
        "text 11 8 \"<3> Who starts?:  \"", std::string("text 11 26 \"") + c.who_starts + "\"",
        "text 12 8 \"<4> Player Two?:  \"", std::string("text 12 26 \"") + c.player_two + "\""};
    if (c.ability) {
      expected.push_back("text 13 8 \"<5> Computer is:  \"");
      expected.push_back(std::string("text 13 26 \"") + c.ability + "\"");
    } else {
      // Row 13 is written even with nothing to show. A pass after a key draws over the previous
      // one without the background, so blanks are what removes an old "<5> Computer is:" line.
      expected.push_back("text 13 8 \"                            \"");
    }
    expected.push_back("text 15 8 \"<6> Set palette:  Number " + std::to_string(c.palette) + "\"");
    expected.push_back("text 16 8 \"<7> Set effects:  \"");
    expected.push_back(std::string("text 16 26 \"") + c.sound + "\"");
    EXPECT_EQ(option_lines(after_last_key(events(result))), expected) << c.keys;
    // The palette takes effect at once, not only on the screen's next pass.
    EXPECT_EQ(result.final_screen.palette(), c.palette) << c.keys;
  }
}

TEST_F(MenuRunTest, PaletteKeySelectsEachNewPaletteAtOnce) {
  const ReplayResult result = run("6 6 6 6");
  // The first entry is the start-up choice; the four presses then go 3, 0, 1, 2, wrapping after 3.
  // The exact list also shows that a menu pass does not select the palette again.
  EXPECT_EQ(starting(events(result), "palette"),
            (Lines{"palette 2", "palette 3", "palette 0", "palette 1", "palette 2"}));
}

struct MarkerCase {
  // The file is three 16-bit words, low byte first: delay, palette, mark. So 01 00 02 00 3B 00 is
  // delay 1, palette 2, mark 59.
  Bytes config;  // empty: no file
  const char* keys;
  const char* marker;
};

TEST_F(MenuRunTest, MarkerStandsAtHalfTheMarkPlusSixClampedToTheScreen) {
  // The halving drops the remainder: mark 1 gives column 6, mark 2 gives 7, and 59 gives 29 + 6 =
  // 35. Mark 200 would give 106 and is held at 40. EC FF is read as signed, -20, which would give
  // -4 and is held at 1.
  const MarkerCase cases[] = {
      {{}, "", "text 19 6 \"\\x18\""},
      {{}, "+", "text 19 7 \"\\x18\""},
      {{}, "+ + +", "text 19 8 \"\\x18\""},
      {{}, "-", "text 19 6 \"\\x18\""},
      {{0x01, 0x00, 0x02, 0x00, 0x3B, 0x00}, "", "text 19 35 \"\\x18\""},
      {{0x01, 0x00, 0x02, 0x00, 0x3A, 0x00}, "-", "text 19 34 \"\\x18\""},
      {{0x01, 0x00, 0x02, 0x00, 0xC8, 0x00}, "+", "text 19 40 \"\\x18\""},
      {{0x01, 0x00, 0x02, 0x00, 0xEC, 0xFF}, "", "text 19 1 \"\\x18\""},
  };
  for (const auto& c : cases) {
    // A file left by the case before would stand in for "no file", so it goes first. An absent
    // file is also not the same as an empty one, which brings a different delay.
    files_.remove("CONFIG.BOT");
    if (!c.config.empty()) write_config(c.config);
    const Lines texts = starting(after_last_key(events(run(c.keys))), "text 19 ");
    EXPECT_EQ(texts, (Lines{"text 19 6 \" ____________________________ \"", c.marker})) << c.keys;
  }
}

// The frames the figure's head shows between two menu passes, and the
// pauses after them.
void expect_whole_sweeps(const Lines& lines, const std::string& pause) {
  // ARMS_I.BIN is the last image of the menu pass, so the head's frames start on the next line and
  // run up to the key that ends the wait.
  const auto from = std::find(lines.begin(), lines.end(), "image ARMS_I.BIN 240 38 copy drawn");
  const auto to = std::find(from, lines.end(), "key 50");
  ASSERT_NE(to, lines.end());
  const Lines sweep(from + 1, to);
  // The head goes out and back, with HEAD_E shown twice at the turn. Six frames, each followed by
  // its pause, make the 12 lines of one sweep.
  const Lines one_sweep_frames = {"HEAD_C", "HEAD_D", "HEAD_E", "HEAD_E", "HEAD_D", "HEAD_C"};
  ASSERT_GE(sweep.size(), 12u);
  ASSERT_EQ(sweep.size() % 12, 0u) << "a key is handled only after whole sweeps";
  for (std::size_t i = 0; i < sweep.size(); i += 2) {
    EXPECT_EQ(sweep[i], "image " + one_sweep_frames[(i / 2) % 6] + ".BIN 240 20 copy drawn");
    EXPECT_EQ(sweep[i + 1], pause);
  }
}

TEST_F(MenuRunTest, FigureSweepsItsHeadPacedByTheDelayUntilAKeyWaits) {
  // No file: 32000 x 7 empty steps after each frame.
  expect_whole_sweeps(events(run("wait:3000 2")), "steps 224000");
  // An empty file leaves the record's 5000.
  write_config({});
  // 5000 x 7 = 35000 steps. With pauses this much shorter, a shorter wait still covers a whole
  // sweep.
  expect_whole_sweeps(events(run("wait:1000 2")), "steps 35000");
}

TEST_F(MenuRunTest, ValuesFromTheFileAreUsedUnchecked) {
  // Delay 0, palette 9, mark 200.
  write_config({0x00, 0x00, 0x09, 0x00, 0xC8, 0x00});
  // This run ends without quitting, so the odd values stay in the file for the second run below.
  const ReplayResult unchanged = run("wait:50 7");
  const Lines lines = events(unchanged);
  // A delay of 0 pauses not at all; a palette of 9 selects nothing.
  EXPECT_TRUE(starting(lines, "steps").empty());
  EXPECT_EQ(starting(lines, "palette"), Lines{"palette 9"});
  EXPECT_EQ(unchanged.final_screen.palette(), 1);
  // The menu prints the palette number as it was read, though the screen did not take it. Mark 200
  // likewise reaches the marker, where only the column is limited.
  EXPECT_NE(index_of(after_last_key(lines), "text 15 8 \"<6> Set palette:  Number 9\""), -1);
  EXPECT_NE(index_of(after_last_key(lines), "text 19 40 \"\\x18\""), -1);

  // "+" makes the delay 1 and leaves the mark; "6" makes the palette 0.
  const ReplayResult changed = run("+ 6 2");
  // The step after 9 is 0, so the wrap catches values above 3 and not just 3 itself.
  EXPECT_EQ(changed.final_screen.palette(), 0);
  EXPECT_EQ(config(), (Bytes{0x01, 0x00, 0x00, 0x00, 0xC8, 0x00}));
}

TEST_F(MenuRunTest, ShortSettingsFilesStartTheRunWithWhatTheRecordHeld) {
  // The file's bytes are laid over a record holding 5000, 2 and 1 (88 13 02 00 01 00), and bytes
  // the file lacks keep those values. Two bytes replace just the delay; five leave the mark's high
  // byte at 0. Of eight bytes the last two are ignored, and saving cuts the file back to six.
  const struct {
    Bytes file;
    Bytes saved;
  } cases[] = {
      {{}, {0x88, 0x13, 0x02, 0x00, 0x01, 0x00}},
      {{0xE8, 0x03}, {0xE8, 0x03, 0x02, 0x00, 0x01, 0x00}},
      {{0x10, 0x27, 0x01, 0x00, 0x05}, {0x10, 0x27, 0x01, 0x00, 0x05, 0x00}},
      {{0x10, 0x27, 0x03, 0x00, 0x05, 0x00, 0x77, 0x77}, {0x10, 0x27, 0x03, 0x00, 0x05, 0x00}},
  };
  for (const auto& c : cases) {
    write_config(c.file);
    const ReplayResult result = run("2");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(config(), c.saved);
  }
}

TEST_F(MenuRunTest, EveryQuitKeyStoresTheSameLiveValues) {
  for (const char* quit : {"2", "ESC", "ext:27", "extE0:27"}) {
    // The previous quit key saved its settings. Without this the next run would start from delay
    // 30000 and palette 3, and the same keys would lead elsewhere.
    files_.remove("CONFIG.BOT");
    const ReplayResult result = run(std::string("+ + 6 ") + quit);
    EXPECT_EQ(result.ending, Ending::program_ended) << quit;
    EXPECT_EQ(result.exit_status, 0) << quit;
    // 32000 - 2000, palette 3, mark 3.
    EXPECT_EQ(config(), (Bytes{0x30, 0x75, 0x03, 0x00, 0x03, 0x00})) << quit;
    const Lines lines = events(result);
    ASSERT_GE(lines.size(), 3u);
    // The start mode comes back without clearing the screen first.
    EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
              (Lines{"open CONFIG.BOT wb ok", "mode restore", "exit 0"}))
        << quit;
    EXPECT_TRUE(result.terminal_output.empty());
  }
}

TEST_F(MenuRunTest, ExtendedKeysOtherThanF1DoNothing) {
  // Scan codes that equal the codes of "1" to "4", Enter, a cursor key and
  // Alt with a letter (its scan code 45 is the code of "-").
  const ReplayResult result = run("ext:49 ext:50 ext:51 ext:52 extE0:13 UP ALT-X");
  EXPECT_EQ(result.ending, Ending::script_ended);
  // Quitting writes the file, so its absence shows that none of these keys was taken for "2" or
  // Escape.
  EXPECT_FALSE(config_exists());
  const Lines last = after_last_key(events(result));
  // Just the length of one pass is compared, since frames of the moving head may follow it.
  EXPECT_EQ(Lines(last.begin(), last.begin() + static_cast<std::ptrdiff_t>(first_menu_pass.size())),
            first_menu_pass);
}

TEST_F(MenuRunTest, EnterAndOneStartAGameOnTheBackgroundAndComeBackToTheMenu) {
  for (const char* start : {"ENTER", "1"}) {
    // ESC cancels the game, any key closes its end screen, "2" quits.
    const ReplayResult result = run(std::string("4 ") + start + " ESC SPACE 2");
    EXPECT_EQ(result.ending, Ending::program_ended) << start;
    const Lines lines = events(result);
    // The log names keys by character code: 49 for "1" and 13 for Enter. The leading "4" makes
    // Player Two the computer, a choice looked for again after the game.
    const auto game = index_of(lines, std::string("key ") + (start[0] == '1' ? "49" : "13"));
    ASSERT_GE(game, 0) << start;
    EXPECT_EQ(lines[static_cast<std::size_t>(game) + 1], "image SCREEN.BIN 0 0 copy drawn");
    // set_up_board draws slot 1 first.
    EXPECT_EQ(lines[static_cast<std::size_t>(game) + 2], "image HEAD_C.BIN 80 20 copy drawn");
    const auto closing = index_of(lines, "key 32");
    ASSERT_GT(closing, game);
    EXPECT_EQ(lines[static_cast<std::size_t>(closing) + 1], "image SCREEN.BIN 0 0 copy drawn");
    // The first menu line directly after the background shows that the whole menu is drawn anew on
    // a fresh screen.
    EXPECT_EQ(lines[static_cast<std::size_t>(closing) + 2], first_menu_pass.front());
    // The options outlive the game.
    EXPECT_NE(index_of(Lines(lines.begin() + closing, lines.end()), "text 12 26 \"Computer\""), -1);
  }
}

TEST_F(MenuRunTest, WithoutTheFourColourModeTheProgramStopsWithItsMessage) {
  write_config({0x01, 0x02, 0x03, 0x04, 0x05, 0x06});
  const ReplayResult result = run("2", /*cga=*/false);
  EXPECT_EQ(result.ending, Ending::program_ended);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.terminal_output, "Program Requires CGA Graphics.");
  // The full log has no "open" line: the mode is checked before the settings or images are
  // touched. The message comes after the restore and the clear, so neither wipes it away.
  EXPECT_EQ(events(result), (Lines{"mode none", "mode restore", "clear",
                                   "text 1 1 \"Program Requires CGA Graphics.\"", "exit 0"}));
  EXPECT_EQ(config(), (Bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06}));
}

TEST_F(MenuRunTest, MissingImageFileStopsAfterEveryFileWasTried) {
  write_config({0x88, 0x13, 0x01, 0x00, 0x1C, 0x00});
  files_.remove("ARMS_E.BIN");
  const ReplayResult result = run("2");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.terminal_output, "Cannot Load Necessary Files.");
  const Lines lines = events(result);
  const Lines opens = starting(lines, "open ");
  const auto failed = index_of(opens, "open ARMS_E.BIN rb fail");
  ASSERT_GE(failed, 0);
  // One failed file does not cut the loading short; the failure is acted on once SCREEN.BIN has
  // been tried. The list ending there also shows that CONFIG.BOT was not opened for writing, which
  // the byte check at the end could not tell from saving the same values again.
  EXPECT_EQ(Lines(opens.begin() + failed + 1, opens.end()),
            (Lines{"open ARMS_F.BIN rb ok", "open ARMS_G.BIN rb ok", "open ARMS_H.BIN rb ok",
                   "open ARMS_I.BIN rb ok", "open ARMS_J.BIN rb ok", "open FIRE_A.BIN rb ok",
                   "open FIRE_B.BIN rb ok", "open FIRE_C.BIN rb ok", "open FIRE_D.BIN rb ok",
                   "open FIRE_E.BIN rb ok", "open FIRE_F.BIN rb ok", "open SCREEN.BIN rb ok"}));
  EXPECT_EQ(
      Lines(lines.end() - 4, lines.end()),
      (Lines{"mode restore", "clear", "text 1 1 \"Cannot Load Necessary Files.\"", "exit 0"}));
  // Nothing of the menu was drawn, no key read and the settings not saved.
  EXPECT_EQ(index_of(lines, "image SCREEN.BIN 0 0 copy drawn"), -1);
  EXPECT_TRUE(starting(lines, "key").empty());
  EXPECT_EQ(config(), (Bytes{0x88, 0x13, 0x01, 0x00, 0x1C, 0x00}));
}

}  // namespace
}  // namespace botnim
