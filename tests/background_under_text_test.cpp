// The background picture against the program's own text. A printed cell is
// painted whole, so a shape of SCREEN.BIN (8-connected pixels of colours 1-3)
// that lies partly under a printed cell is visibly chopped. These tests run
// whole programs headless with the shipped pictures (a tour of the menu and
// the help page, games of every kind and their end screens), collect the
// cells each screen prints from the trace, and check every shape of the
// built SCREEN.BIN against them: wholly under printed cells (it vanishes) or
// wholly clear of them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "hosts/common/key_script.h"
#include "machine/image_buffer.h"
#include "tools/replay/replay.h"
#include "tools/sprites/sprite_png.h"

namespace botnim {
namespace {

namespace fs = std::filesystem;

constexpr int width = 320;
constexpr int height = 200;
constexpr int cell = 8;

// One screen of the run: what lies between two puts of the background.
struct TextScreen {
  std::string name;                      // the run, the screen's number in it and its kind
  std::string kind;                      // menu, help page, board, board and end screen
  std::set<std::pair<int, int>> starts;  // (row, column) where a text began
  std::map<std::pair<int, int>, std::string> cells;  // (row, column) -> first text there
};

// The characters a trace's quoted text stands for: \" and \\ are one
// character each, and so is \xNN.
int placed_characters(const std::string& quoted) {
  int count = 0;
  for (std::size_t i = 1; i + 1 < quoted.size(); ++i, ++count) {
    if (quoted[i] != '\\') continue;
    i += quoted[i + 1] == 'x' ? 3u : 1u;
  }
  return count;
}

// What a screen is, from where its texts begin.
std::string screen_kind(const TextScreen& screen) {
  auto began = [&](int row, int column) { return screen.starts.count({row, column}) != 0; };
  if (began(3, 2) && began(23, 2)) return "help page";
  if (began(11, 14)) return "board and end screen";
  if (began(22, 7) && began(23, 7)) return "board";
  if (began(6, 8)) return "menu";
  return "other";
}

// Splits a trace into the screens that follow each put of SCREEN.BIN and
// gathers the cells printed on each. Text printed before the first
// background (the loading message) belongs to no screen of the picture.
std::vector<TextScreen> text_screens(const std::string& trace, const std::string& run_name) {
  std::vector<TextScreen> screens;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const std::string event = line.substr(line.find(' ') + 1);
    if (event.rfind("image SCREEN.BIN 0 0 copy drawn", 0) == 0) {
      screens.emplace_back();
      continue;
    }
    if (event.rfind("text ", 0) != 0 || screens.empty()) continue;
    std::istringstream fields(event.substr(5));
    int row = 0, column = 0;
    fields >> row >> column;
    std::string quoted;
    std::getline(fields >> std::ws, quoted);
    const int count = placed_characters(quoted);
    screens.back().starts.insert({row, column});
    for (int i = 0; i < count; ++i) screens.back().cells.emplace(std::pair{row, column + i}, event);
  }
  for (std::size_t i = 0; i < screens.size(); ++i) {
    screens[i].kind = screen_kind(screens[i]);
    screens[i].name = run_name + ", screen " + std::to_string(i + 1) + " (" + screens[i].kind + ")";
  }
  return screens;
}

// The shapes of a picture: 8-connected pixels of colours 1-3, each pixel
// labelled with its shape's number (0: colour 0).
struct Shapes {
  std::vector<int> label = std::vector<int>(width * height, 0);
  int count = 0;
  int& at(int x, int y) { return label[static_cast<std::size_t>(y * width + x)]; }
  int at(int x, int y) const { return label[static_cast<std::size_t>(y * width + x)]; }
};

Shapes find_shapes(const ImageBuffer& picture) {
  Shapes shapes;
  for (int y0 = 0; y0 < height; ++y0)
    for (int x0 = 0; x0 < width; ++x0) {
      if (image_pixel(picture, x0, y0) == 0 || shapes.at(x0, y0) != 0) continue;
      const int id = ++shapes.count;
      std::vector<std::pair<int, int>> todo = {{x0, y0}};
      shapes.at(x0, y0) = id;
      while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
            if (image_pixel(picture, nx, ny) == 0 || shapes.at(nx, ny) != 0) continue;
            shapes.at(nx, ny) = id;
            todo.push_back({nx, ny});
          }
      }
    }
  return shapes;
}

// Every shape that lies partly under the screen's printed cells, each named
// by its box, one printed cell that holds part of it and the text printed
// there first.
std::map<int, std::string> cut_shapes(const Shapes& shapes, const TextScreen& screen) {
  std::vector<int> covered(static_cast<std::size_t>(shapes.count + 1), 0);
  std::vector<int> clear(static_cast<std::size_t>(shapes.count + 1), 0);
  std::vector<std::array<int, 4>> box(static_cast<std::size_t>(shapes.count + 1),
                                      {width, height, -1, -1});
  std::vector<std::pair<int, int>> first_cell(static_cast<std::size_t>(shapes.count + 1));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const auto id = static_cast<std::size_t>(shapes.at(x, y));
      if (id == 0) continue;
      auto& b = box[id];
      b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
      const std::pair<int, int> at = {y / cell + 1, x / cell + 1};
      if (screen.cells.count(at) != 0) {
        if (covered[id]++ == 0) first_cell[id] = at;
      } else {
        ++clear[id];
      }
    }
  std::map<int, std::string> cuts;
  for (std::size_t id = 1; id < covered.size(); ++id) {
    if (covered[id] == 0 || clear[id] == 0) continue;
    const auto [row, column] = first_cell[id];
    const auto& b = box[id];
    std::ostringstream message;
    message << screen.name << ": row " << row << ", column " << column << " cuts the shape at x "
            << b[0] << "-" << b[2] << ", y " << b[1] << "-" << b[3] << " (" << covered[id]
            << " pixels under text, " << clear[id]
            << " outside); printed there: " << screen.cells.at({row, column});
    cuts.emplace(static_cast<int>(id), message.str());
  }
  return cuts;
}

class BackgroundUnderText : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::temp_directory_path() /
                        ("botnim-text-cells-" + std::to_string(::getpid())));
    fs::remove_all(*dir_);
    fs::create_directories(*dir_);
    for (const auto& entry : fs::directory_iterator(BOTNIM_PLAY_DIR))
      if (entry.path().extension() == ".BIN")
        fs::copy_file(entry.path(), *dir_ / entry.path().filename());
    background_ = new ImageBuffer(sprites::read_image_file(*dir_ / "SCREEN.BIN"));
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
    delete background_;
  }

  // A whole run with the shipped pictures; without a settings file it plays
  // at the slowest speed, as a fresh installation does.
  static ReplayResult run(const std::string& keys, std::uint32_t seed) {
    fs::remove(*dir_ / "CONFIG.BOT");
    KeyScriptError error;
    const auto script = parse_key_script(keys, &error);
    EXPECT_TRUE(script) << error.message();
    ReplayOptions options;
    options.directory = *dir_;
    options.keys = script ? *script : KeyScript{};
    options.clock_seconds = seed;
    options.capture_trace = true;
    options.max_ms = 7'200'000;
    return run_replay(options);
  }

  static fs::path* dir_;
  static ImageBuffer* background_;
};

fs::path* BackgroundUnderText::dir_ = nullptr;
ImageBuffer* BackgroundUnderText::background_ = nullptr;

std::string repeated(const std::string& keys, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += keys;
  return out;
}

// A person's side of any game: take one from row 1, 2 or 3 in turn, so every
// attempt takes a botling or is refused and the next one tries another row.
std::string single_takes(int rounds) { return repeated(" 1 1 2 1 3 1", rounds); }

struct RunCase {
  const char* name;
  std::string keys;
  std::uint32_t seed;
  bool ends_a_game;  // the run reaches at least one end screen
};

TEST_F(BackgroundUnderText, NoShapeIsCutByPrintedCells) {
  const std::vector<RunCase> runs = {
      // Every menu option through its values, the speed marker from one end
      // of the ruler to the other, the help page and back, quit.
      {"menu tour",
       "3 3 4 3 3 5 5 5 6 6 6 6 7 7 4 4" + repeated(" +", 60) + repeated(" -", 60) +
           " F1 1 ENTER ESC 4 F1 ESC 2",
       7, false},
      // Player 1 against Player 2: a refused move, a row chosen again with the
      // space bar, and Player 1 takes the last three.
      {"player 1 wins against player 2", "ENTER 3 7 2 SPACE 1 7 2 5 3 3 SPACE 2", 1, true},
      {"player 2 starts and wins", "3 ENTER 1 7 2 5 3 3 SPACE 2", 2, true},
      {"computer [Normal]", "4 ENTER" + single_takes(16) + " SPACE 2", 3, true},
      {"computer [Bright] starts", "4 3 5 5 ENTER" + single_takes(16) + " SPACE 2", 4, true},
      {"computer [Stupid]", "4 5 ENTER" + single_takes(16) + " SPACE 2", 5, true},
      {"player 1 cancels against the computer", "4 ENTER 2 2 ESC SPACE 2", 6, true},
      {"player 2 cancels", "ENTER 1 1 2 ESC SPACE 2", 8, true},
  };
  const Shapes shapes = find_shapes(*background_);
  ASSERT_GT(shapes.count, 1);
  std::set<std::string> screens_seen;
  // Each shape cut on a kind of screen is named once, by the first run that
  // shows it.
  std::map<std::pair<std::string, int>, std::string> cuts;
  for (const RunCase& run_case : runs) {
    SCOPED_TRACE(run_case.name);
    const ReplayResult result = run(run_case.keys, run_case.seed);
    ASSERT_NE(result.ending, ReplayResult::Ending::time_limit);
    const auto screens = text_screens(result.trace, run_case.name);
    ASSERT_FALSE(screens.empty());
    bool end_screen = false;
    for (const TextScreen& screen : screens) {
      if (screen.cells.empty()) continue;
      end_screen = end_screen || screen.kind == "board and end screen";
      screens_seen.insert(screen.kind);
      for (const auto& [id, cut] : cut_shapes(shapes, screen))
        cuts.emplace(std::pair{screen.kind, id}, cut);
    }
    EXPECT_EQ(end_screen, run_case.ends_a_game);
  }
  for (const auto& [where, cut] : cuts) ADD_FAILURE() << cut;
  // The runs reach every kind of screen that prints over the picture.
  for (const char* kind : {"menu", "help page", "board and end screen"})
    EXPECT_EQ(screens_seen.count(kind), 1u) << kind;
}

TEST_F(BackgroundUnderText, ACutShapeIsFoundAndNamed) {
  // A small fixture: a bar across the boundary of two cells, one of them
  // printed, is cut; a dot wholly inside the printed cell and a bar wholly
  // outside are not.
  ImageBuffer picture = make_image(width, height);
  for (int x = 4; x < 12; ++x) set_image_pixel(picture, x, 20, 1);   // cells (3, 1) and (3, 2)
  set_image_pixel(picture, 10, 40, 2);                               // inside (6, 2)
  for (int x = 20; x < 30; ++x) set_image_pixel(picture, x, 60, 3);  // row 8, columns 3-4
  TextScreen screen;
  screen.name = "fixture";
  for (const auto& at : {std::pair{3, 2}, std::pair{6, 2}, std::pair{7, 3}})
    screen.cells.emplace(at, "text");
  const auto cuts = cut_shapes(find_shapes(picture), screen);
  ASSERT_EQ(cuts.size(), 1u);
  const std::string& cut = cuts.begin()->second;
  EXPECT_NE(cut.find("fixture: row 3, column 2 cuts the shape at x 4-11, y 20-20"),
            std::string::npos)
      << cut;
}

TEST_F(BackgroundUnderText, TraceTextsGiveTheirCells) {
  const std::string trace =
      "10 text 18 7 \"Loading Program\"\n"
      "20 image SCREEN.BIN 0 0 copy drawn\n"
      "30 text 19 20 \"\\x18\"\n"
      "40 text 2 36 \"a\\\"\\\\b\"\n";
  const auto screens = text_screens(trace, "t");
  ASSERT_EQ(screens.size(), 1u) << "the loading message comes before the picture";
  std::set<std::pair<int, int>> cells;
  for (const auto& [at, text] : screens[0].cells) cells.insert(at);
  EXPECT_EQ(cells, (std::set<std::pair<int, int>>{{19, 20}, {2, 36}, {2, 37}, {2, 38}, {2, 39}}));
}

TEST_F(BackgroundUnderText, TitleStandsClearOfTheLowestTextRowAndTheFrame) {
  // The title lies below text row 23 (y 176-183): its pixels keep a blank
  // line under that row (y 184) and a blank line above the frame's bottom
  // line (y 197), and none of them joins the frame.
  const Shapes shapes = find_shapes(*background_);
  const int frame = shapes.at(1, 1);
  ASSERT_NE(frame, 0);
  int title_pixels = 0;
  for (int y = 184; y < height; ++y)
    for (int x = 8; x < width - 8; ++x) {
      const int id = shapes.at(x, y);
      if (id == 0) continue;
      if (id == frame) {
        EXPECT_TRUE(y == 195 || y >= 198)
            << "the frame reaches into the title at " << x << "," << y;
        continue;
      }
      ++title_pixels;
      EXPECT_NE(y, 184) << "title pixel against text row 23 at x " << x;
      EXPECT_LT(y, 197) << "title pixel against the frame's bottom line at x " << x;
    }
  EXPECT_GT(title_pixels, 300);
}

}  // namespace
}  // namespace botnim
