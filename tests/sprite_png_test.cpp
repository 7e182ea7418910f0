// Pictures through PNG and back: `png` then `import` gives the same bytes in
// every palette and scale, indexed PNGs map by palette entry, and PNGs that
// are no picture of the named kind are refused without leaving a file.
#include "tools/sprites/sprite_png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "machine/png_file.h"
#include "tools/sprites/sprite_compiler.h"
#include "tools/sprites/sprite_source.h"

namespace botnim::sprites {
namespace {

namespace fs = std::filesystem;

class SpritePng : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("botnim-sprite-png-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A picture with every colour in every position class: x, y and x + y
  // patterns differ, so a swapped axis or a shifted pixel shows.
  ImageBuffer sample(int width, int height) const {
    ImageBuffer image = make_image(width, height, "sample");
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        set_image_pixel(image, x, y, static_cast<std::uint8_t>((x * 3 + y * 7 + x * y) % 4));
    return image;
  }
  fs::path write_bin(const std::string& name, const ImageBuffer& image) const {
    write_tool_output(dir_ / name, image.bytes);
    return dir_ / name;
  }
  std::string import_error(const fs::path& png, const std::string& out, int palette = 2) const {
    try {
      import_png(png, dir_ / out, palette);
    } catch (const std::exception& error) {
      EXPECT_FALSE(fs::exists(dir_ / out)) << "a refused import left " << out;
      return error.what();
    }
    return "no error";
  }
  // An RGB PNG of w x h whose pixel colour is colour(x, y).
  template <typename Colour>
  fs::path rgb_png(const std::string& name, int w, int h, Colour colour) const {
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Rgb c = colour(x, y);
        rgb.insert(rgb.end(), {c.r, c.g, c.b});
      }
    EXPECT_TRUE(write_png_rgb(dir_ / name, w, h, rgb));
    return dir_ / name;
  }
  // An indexed PNG with a palette of `entries` colours and the given indices.
  fs::path indexed_png(const std::string& name, int w, int h, int entries,
                       const std::vector<std::uint8_t>& indices) const {
    const fs::path path = dir_ / name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
      ADD_FAILURE() << "cannot write the fixture PNG";
    } else {
      png_init_io(png, file);
      png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                   PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                   PNG_FILTER_TYPE_DEFAULT);
      std::vector<png_color> palette(static_cast<std::size_t>(entries));
      for (int i = 0; i < entries; ++i)
        palette[static_cast<std::size_t>(i)] = {static_cast<png_byte>(40 * i), 200, 100};
      png_set_PLTE(png, info, palette.data(), entries);
      png_write_info(png, info);
      for (int y = 0; y < h; ++y)
        png_write_row(png, indices.data() + static_cast<std::size_t>(y * w));
      png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return path;
  }

  fs::path dir_;
};

std::string text_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::uint8_t> file_bytes(const fs::path& path) {
  const std::string text = text_of(path);
  return {text.begin(), text.end()};
}

TEST_F(SpritePng, PicturesRoundTripUnchanged) {
  struct Case {
    const char* name;
    int width, height, palette, scale;
  };
  const Case cases[] = {{"HEAD_C.BIN", 24, 18, 2, 1},
                        {"ARMS_B.BIN", 10, 18, 0, 4},  // ten pixels: a row ends mid-byte
                        {"BLOW_D.BIN", 24, 42, 1, 3},
                        {"SCREEN.BIN", 320, 200, 3, 1}};
  for (const Case& c : cases) {
    const fs::path bin = write_bin(std::string("in_") + c.name, sample(c.width, c.height));
    const fs::path png = dir_ / (std::string(c.name) + ".png");
    write_image_png(read_image_file(bin), png, c.palette, c.scale);
    import_png(png, dir_ / c.name, c.palette);
    EXPECT_EQ(file_bytes(dir_ / c.name), file_bytes(bin)) << c.name;

    // The same picture as a source text compiles to the same bytes.
    const std::string stem = fs::path(c.name).stem().string();
    import_png(png, dir_ / (stem + ".txt"), c.palette);
    const std::string text = text_of(dir_ / (stem + ".txt"));
    const ImageBuffer compiled = compile_picture(parse_sprite_source(text, "t.txt"), c.name);
    EXPECT_EQ(compiled.bytes, file_bytes(bin)) << c.name;
  }
}

TEST_F(SpritePng, IndexedPngsMapByPaletteEntry) {
  std::vector<std::uint8_t> indices(10 * 18);
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint8_t>(i % 4);
  import_png(indexed_png("arm.png", 10, 18, 4, indices), dir_ / "ARMS_A.BIN", 0);
  const ImageBuffer arm = read_image_file(dir_ / "ARMS_A.BIN");
  EXPECT_EQ(image_pixel(arm, 0, 0), 0);
  EXPECT_EQ(image_pixel(arm, 3, 0), 3);
  EXPECT_EQ(image_pixel(arm, 1, 1), 3);  // entry 11 % 4

  indices[37] = 5;
  EXPECT_NE(import_error(indexed_png("wide.png", 10, 18, 8, indices), "ARMS_B.BIN")
                .find("palette entry 5"),
            std::string::npos);
}

TEST_F(SpritePng, RefusesPngsThatAreNoPictureOfTheKind) {
  auto in_palette = [](int palette) {
    return [palette](int x, int y) { return palette_colour(palette, (x + y) % 4); };
  };
  struct Case {
    const char* what;
    fs::path png;
    std::string out;
    int palette;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"five colours",
       rgb_png("five.png", 24, 18,
               [](int x, int) {
                 return x == 5 ? Rgb{1, 2, 3} : palette_colour(2, x % 4);
               }),
       "HEAD_A.BIN", 2, "more than four colours"},
      {"colours of another palette", rgb_png("p1.png", 24, 18, in_palette(1)), "HEAD_A.BIN", 2,
       "is not a colour of palette 2"},
      {"box of another kind", rgb_png("body.png", 24, 27, in_palette(2)), "HEAD_A.BIN", 2,
       "is not the 24x18 of HEAD_A.BIN"},
      {"no whole multiple", rgb_png("odd.png", 48, 37, in_palette(2)), "HEAD_B.BIN", 2,
       "nor a whole multiple"},
      {"blocks of mixed colour", rgb_png("mixed.png", 48, 36, in_palette(2)), "head_c.txt", 2,
       "is not of one colour"},
      {"not a game picture", rgb_png("any.png", 24, 18, in_palette(2)), "picture.BIN", 2,
       "must be that of a game picture"},
      {"missing PNG", dir_ / "absent.png", "HEAD_A.BIN", 2,
       "absent.png: No such file or directory"},
  };
  for (const Case& c : cases) {
    const std::string message = import_error(c.png, c.out, c.palette);
    EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
  }
  std::ofstream(dir_ / "junk.png") << "not a png at all";
  EXPECT_NE(import_error(dir_ / "junk.png", "HEAD_A.BIN").find("not a readable PNG"),
            std::string::npos);
}

TEST_F(SpritePng, ImageFilesMustHoldWhatTheirHeaderPromises) {
  ImageBuffer image = sample(24, 18);
  std::vector<std::uint8_t> short_bytes(image.bytes.begin(), image.bytes.end() - 1);
  write_tool_output(dir_ / "short.BIN", short_bytes);
  std::vector<std::uint8_t> long_bytes = image.bytes;
  long_bytes.push_back(0);
  write_tool_output(dir_ / "long.BIN", long_bytes);
  write_tool_output(dir_ / "tiny.BIN", {48, 0});
  write_tool_output(dir_ / "zero.BIN", {0, 0, 18, 0});
  const std::pair<const char*, const char*> cases[] = {
      {"short.BIN", "truncated image"},
      {"long.BIN", "more than the 112"},
      {"tiny.BIN", "no whole header"},
      {"zero.BIN", "not an image file"},
      {"absent.BIN", "absent.BIN: No such file or directory"}};
  for (const auto& [name, message] : cases) {
    try {
      read_image_file(dir_ / name);
      ADD_FAILURE() << name << " was read";
    } catch (const ToolError& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos)
          << name << ": " << error.what();
    }
  }
}

// A small file may declare a huge picture: 16384x16384 one-bit grey is a
// few tens of kilobytes compressed and 805 MB as RGB. Its header alone
// refuses it, in a child whose peak memory is measured.
void write_huge_grey_png(const fs::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(file);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, 16384, 16384, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  std::vector<png_byte> row(16384 / 8, 0);
  for (int y = 0; y < 16384; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

TEST(SpritePngLimits, AHugePictureIsRefusedByItsHeaderBeforeItIsDecoded) {
  const fs::path dir =
      fs::temp_directory_path() / ("botnim_huge_png_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  write_huge_grey_png(dir / "huge.png");
  ASSERT_LT(fs::file_size(dir / "huge.png"), 1u << 20);
  for (const char* out : {"HEAD_A.BIN", "SCREEN.BIN"}) {
    SCOPED_TRACE(out);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int code = 0;
      try {
        import_png(dir / "huge.png", dir / out, 1);
        code = 10;
      } catch (const ToolError& error) {
        code = std::string(error.what()).find("16384x16384") == std::string::npos ? 11 : 0;
      }
      rusage usage{};
      ::getrusage(RUSAGE_SELF, &usage);
      // (A sanitizer's shadow memory alone passes the bound.)
#ifndef __SANITIZE_ADDRESS__
      if (code == 0 && usage.ru_maxrss > 64 * 1024) code = 12;  // KB
#endif
      ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: imported, 11: another message, 12: over 64 MB";
  }
  // Not even a box to compare with: the decoded size alone refuses it.
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  std::string error;
  EXPECT_FALSE(read_png_rgb(dir / "huge.png", &width, &height, &rgb, &error));
  EXPECT_NE(error.find("larger than"), std::string::npos) << error;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace botnim::sprites
