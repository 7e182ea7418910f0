// The shipped pictures: a clean build of assets/ gives all 42 image files of
// exactly their kinds' sizes, the build's play directory holds the same, and
// the pictures keep the promises the figures rely on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/sprites/sprite_compiler.h"
#include "tools/sprites/sprite_png.h"

namespace botnim::sprites {
namespace {

namespace fs = std::filesystem;

class SpriteBuild : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    out_ = new fs::path(fs::temp_directory_path() /
                        ("botnim-sprite-build-" + std::to_string(::getpid())));
    fs::remove_all(*out_);
    build_game_files(fs::path(BOTNIM_SOURCE_DIR) / "assets", *out_);
  }
  static void TearDownTestSuite() {
    fs::remove_all(*out_);
    delete out_;
  }
  static ImageBuffer picture(const std::string& name) { return read_image_file(*out_ / name); }
  static fs::path* out_;
};

fs::path* SpriteBuild::out_ = nullptr;

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct Kind {
  const char* prefix;
  int count;  // lettered A, B, ...; 0 for a single file named by prefix
  int width_bits;
  int height;
  std::uintmax_t size;
};

TEST_F(SpriteBuild, GivesAllFortyTwoFilesOfTheirKinds) {
  const std::vector<Kind> kinds = {
      {"HEAD_", 9, 48, 18, 112},          {"BLINK_", 9, 48, 18, 112}, {"FIRE_", 6, 48, 18, 112},
      {"BODY.BIN", 0, 48, 27, 166},       {"BLOW_", 6, 48, 42, 256},  {"ARMS_", 10, 20, 18, 58},
      {"SCREEN.BIN", 0, 640, 200, 16004},
  };
  int files = 0;
  for (const Kind& kind : kinds) {
    std::vector<std::string> names;
    if (kind.count == 0) names.push_back(kind.prefix);
    for (int i = 0; i < kind.count; ++i)
      names.push_back(std::string(kind.prefix) + static_cast<char>('A' + i) + ".BIN");
    for (const std::string& name : names) {
      const fs::path path = *out_ / name;
      ASSERT_TRUE(fs::exists(path)) << name;
      EXPECT_EQ(fs::file_size(path), kind.size) << name;
      const ImageBuffer image = picture(name);
      EXPECT_EQ(image.width_bits(), kind.width_bits) << name;
      EXPECT_EQ(image.height(), kind.height) << name;
      ++files;
    }
  }
  EXPECT_EQ(files, 42);
  std::size_t in_dir = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(*out_)) ++in_dir;
  EXPECT_EQ(in_dir, 42u) << "the build leaves nothing else behind";
}

TEST_F(SpriteBuild, PlayDirectoryHoldsTheCurrentPictures) {
  for (const auto& entry : fs::directory_iterator(*out_)) {
    const fs::path played = fs::path(BOTNIM_PLAY_DIR) / entry.path().filename();
    ASSERT_TRUE(fs::exists(played)) << played;
    EXPECT_EQ(file_bytes(played), file_bytes(entry.path())) << played << " is stale";
  }
}

TEST_F(SpriteBuild, EveryBlinkShutsItsHeadsEyes) {
  for (char letter = 'A'; letter <= 'I'; ++letter) {
    const std::string suffix = std::string(1, letter) + ".BIN";
    const ImageBuffer head = picture("HEAD_" + suffix);
    const ImageBuffer blink = picture("BLINK_" + suffix);
    int changed = 0;
    for (int y = 0; y < 18; ++y)
      for (int x = 0; x < 24; ++x)
        if (image_pixel(head, x, y) != image_pixel(blink, x, y)) {
          ++changed;
          EXPECT_EQ(image_pixel(head, x, y), 3) << "only eye pixels change, " << letter;
        }
    EXPECT_GE(changed, 4) << letter;
  }
}

TEST_F(SpriteBuild, LevelGunHasItsMuzzleWhereTheShotStarts) {
  // The shot starts at the gunner's (x + 38, y + 19): fire frame pixel (22, 1).
  EXPECT_NE(image_pixel(picture("FIRE_F.BIN"), 22, 1), 0);
  EXPECT_EQ(image_pixel(picture("FIRE_F.BIN"), 23, 1), 0) << "the muzzle is the gun's tip";
}

TEST_F(SpriteBuild, ArmsAndGunKeepTheTorsoEdgeBehindThem) {
  // The right arm's box starts on the torso: columns 0-1 of arms 0-3 and of
  // the fire frames below the shoulder are the body's columns 16-17, and the
  // left arm's columns 6-9 are the body's columns 6-9.
  const ImageBuffer body = picture("BODY.BIN");
  std::vector<std::pair<std::string, int>> right = {
      {"ARMS_A.BIN", 16}, {"ARMS_B.BIN", 16}, {"ARMS_C.BIN", 16}, {"ARMS_D.BIN", 16}};
  for (char f = 'A'; f <= 'F'; ++f) right.push_back({std::string("FIRE_") + f + ".BIN", 16});
  for (const auto& [name, offset] : right) {
    const ImageBuffer arm = picture(name);
    for (int y = 4; y < 18; ++y)
      for (int x = 0; x < 2; ++x)
        EXPECT_EQ(image_pixel(arm, x, y), image_pixel(body, offset + x, y))
            << name << " " << x << "," << y;
  }
  for (const char* name : {"ARMS_F.BIN", "ARMS_G.BIN", "ARMS_H.BIN", "ARMS_I.BIN"}) {
    const ImageBuffer arm = picture(name);
    for (int y = 4; y < 18; ++y)
      for (int x = 6; x < 10; ++x)
        EXPECT_EQ(image_pixel(arm, x, y), image_pixel(body, x, y)) << name << " " << x << "," << y;
  }
}

TEST_F(SpriteBuild, WreckageStandsOnTheFeet) {
  // Blow-up frame 5 covers rows 0-41; the body's last rows (the feet) stay
  // below it, and the wreckage reaches down to meet them.
  const ImageBuffer wreck = picture("BLOW_F.BIN");
  const ImageBuffer body = picture("BODY.BIN");
  int feet = 0;
  int touching = 0;
  for (int x = 0; x < 24; ++x) {
    if (image_pixel(body, x, 24) != 0) ++feet;
    if (image_pixel(wreck, x, 41) != 0 && image_pixel(body, x, 24) != 0) ++touching;
  }
  EXPECT_GT(feet, 0);
  EXPECT_GT(touching, 0);
}

TEST_F(SpriteBuild, BlastGrowsFrameByFrame) {
  // What the screen shows over an empty place after frames 1..k with xor.
  std::vector<int> lit;
  std::vector<std::uint8_t> shown(24 * 42, 0);
  for (char f = 'B'; f <= 'E'; ++f) {
    const ImageBuffer frame = picture(std::string("BLOW_") + f + ".BIN");
    int count = 0;
    for (int y = 0; y < 42; ++y)
      for (int x = 0; x < 24; ++x) {
        auto& pixel = shown[static_cast<std::size_t>(y * 24 + x)];
        pixel = static_cast<std::uint8_t>(pixel ^ image_pixel(frame, x, y));
        if (pixel != 0) ++count;
      }
    lit.push_back(count);
  }
  EXPECT_GT(lit[0], 0);
  EXPECT_LT(lit[0], lit[1]);
  EXPECT_LT(lit[1], lit[2]);
}

}  // namespace
}  // namespace botnim::sprites
