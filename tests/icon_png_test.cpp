// The program's icon files: transparent around the head at every size the
// desktop is given, in the first palette's colours where the head is drawn.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/common/robot_icon.h"
#include "tools/sprites/sprite_png.h"
#include "tools/sprites/sprite_tool.h"

namespace botnim::sprites {
namespace {

struct RgbaPicture {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  bool has_alpha = false;
  std::vector<std::uint8_t> rgba;
};

RgbaPicture read_rgba(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
  RgbaPicture picture;
  picture.has_alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_RGBA;
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) << path;
  picture.width = image.width;
  picture.height = image.height;
  return picture;
}

// The icon as the window gets it (robot_icon_rgba) and as the file holds
// it must be the same pixels, transparent where the head is not.
void expect_icon(const std::filesystem::path& file, int size) {
  SCOPED_TRACE(file.string());
  const RgbaPicture picture = read_rgba(file);
  ASSERT_EQ(picture.width, static_cast<png_uint_32>(size));
  ASSERT_EQ(picture.height, static_cast<png_uint_32>(size));
  EXPECT_TRUE(picture.has_alpha) << "an icon without an alpha channel is an opaque square";
  const auto expected = host::robot_icon_rgba(read_image_file(BOTNIM_PLAY_DIR "/HEAD_A.BIN"), size,
                                              host::robot_icon_colours());
  EXPECT_EQ(picture.rgba, expected);
  std::size_t clear = 0;
  std::size_t solid = 0;
  for (std::size_t i = 3; i < picture.rgba.size(); i += 4) {
    EXPECT_TRUE(picture.rgba[i] == 0 || picture.rgba[i] == 255) << "pixel " << i / 4;
    (picture.rgba[i] == 0 ? clear : solid) += 1;
  }
  const std::size_t last = picture.rgba.size() - 4;
  const std::size_t row = static_cast<std::size_t>(size) * 4;
  for (std::size_t corner : {std::size_t{0}, row - 4, last - row + 4, last})
    EXPECT_EQ(picture.rgba[corner + 3], 0) << "corner pixel " << corner / 4 << " is not clear";
  EXPECT_GT(clear, 0u);
  EXPECT_GT(solid, picture.rgba.size() / 4 / 8) << "the head hardly shows";
}

TEST(IconFiles, TheBuildsIconsAreTransparentAroundTheHeadAtEverySize) {
  int sizes_found = 0;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::filesystem::path file = std::filesystem::path(BOTNIM_BINARY_DIR) / "icons" /
                                       (std::to_string(size) + "x" + std::to_string(size)) /
                                       "apps" / "botling-nim.png";
    if (!std::filesystem::exists(file)) continue;
    ++sizes_found;
    expect_icon(file, size);
  }
  EXPECT_EQ(sizes_found, 8) << "the build makes the icon in eight sizes";
}

TEST(IconFiles, TheToolWritesAnyAskedSize) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("botnim-icon-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (int size : {16, 17, 192, 512}) {
    const auto file = dir / ("icon-" + std::to_string(size) + ".png");
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> args = {"icon", BOTNIM_PLAY_DIR "/HEAD_A.BIN", file.string(),
                                           std::to_string(size)};
    ASSERT_EQ(run_sprite_tool(args, out, err), 0) << err.str();
    expect_icon(file, size);
    // Nothing of the writer's own is left beside the file.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      EXPECT_EQ(entry.path().extension(), ".png") << entry.path();
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace botnim::sprites
