#include "tools/sprites/sprite_png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <map>

#include "machine/file_reader.h"
#include "machine/png_file.h"
#include "tools/sprites/picture_files.h"
#include "tools/sprites/sprite_compiler.h"
#include "tools/sprites/sprite_source.h"

namespace botnim::sprites {

namespace {

constexpr png_uint_32 largest_png_side = 16384;

// The most bytes a decoded picture may take (RGB): a whole screen at eight
// times its size, and some. A header is checked against it (and against the
// picture's box) before anything is decoded.
constexpr std::size_t largest_decoded_bytes = 24u << 20;

struct ReadContext {
  char message[200] = "";
  // The picture's box, when known: only it or a whole multiple of it is
  // decoded at all.
  const PictureFile* box = nullptr;
  bool wrong_size = false;
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* context = static_cast<ReadContext*>(png_get_error_ptr(png));
  std::snprintf(context->message, sizeof context->message, "%s", message);
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// The decoded rows of a PNG: palette indices (one byte a pixel) when it is
// indexed, else RGB (three bytes a pixel).
struct DecodedPng {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  bool indexed = false;
  std::vector<std::uint8_t> data;
};

// Kept free of C++ objects with destructors between setjmp and longjmp.
bool decode_png(std::FILE* file, DecodedPng& out, ReadContext& context) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, on_png_error, on_png_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep>* rows = nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    delete rows;
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_user_limits(png, largest_png_side, largest_png_side);
  png_init_io(png, file);
  png_read_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  // The header's size decides before the pixels are decoded: a small file
  // may declare a huge picture.
  if (context.box) {
    const auto box_width = static_cast<png_uint_32>(context.box->width);
    const auto box_height = static_cast<png_uint_32>(context.box->height);
    const png_uint_32 scale = out.width / box_width;
    if (scale < 1 || out.width != box_width * scale || out.height != box_height * scale) {
      context.wrong_size = true;
      png_longjmp(png, 1);
    }
  }
  if (static_cast<std::size_t>(out.width) * out.height * 3 > largest_decoded_bytes) {
    std::snprintf(context.message, sizeof context.message,
                  "%ux%u is larger than the %zu bytes a picture may take decoded",
                  static_cast<unsigned>(out.width), static_cast<unsigned>(out.height),
                  largest_decoded_bytes);
    png_longjmp(png, 1);
  }
  const int colour_type = png_get_color_type(png, info);
  out.indexed = colour_type == PNG_COLOR_TYPE_PALETTE;
  if (out.indexed) {
    png_set_packing(png);
  } else {
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_expand(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA)
      png_set_gray_to_rgb(png);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  const std::size_t expected = out.indexed ? out.width : 3 * static_cast<std::size_t>(out.width);
  if (row_bytes != expected) {
    std::snprintf(context.message, sizeof context.message, "unsupported PNG pixel layout");
    png_longjmp(png, 1);
  }
  out.data.assign(row_bytes * out.height, 0);
  rows = new std::vector<png_bytep>(out.height);
  for (png_uint_32 y = 0; y < out.height; ++y) (*rows)[y] = out.data.data() + row_bytes * y;
  png_read_image(png, rows->data());
  png_read_end(png, nullptr);
  delete rows;
  rows = nullptr;
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

std::string hex_colour(const std::uint8_t* rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", rgb[0], rgb[1], rgb[2]);
  return text;
}

// The picture of `out`'s name: "HEAD_A.BIN" or "head_a.txt" both name HEAD_A.BIN.
PictureFile picture_named_by(const std::filesystem::path& out) {
  std::string name = out.filename().string();
  if (out.extension() == ".txt") name = out.stem().string() + ".BIN";
  const auto file = find_picture_file(name);
  if (!file)
    throw ToolError(out.string() +
                    ": the name must be that of a game picture, such as HEAD_A.BIN "
                    "or head_a.txt");
  return *file;
}

}  // namespace

Rgb palette_colour(int palette, int colour) {
  if (colour == 0) return cga_colours[0];
  return cga_palettes[static_cast<std::size_t>(palette & 3)][static_cast<std::size_t>(colour - 1)];
}

ImageBuffer read_image_file(const std::filesystem::path& path) {
  FileBytes read = read_whole_file(path, FileKind::image);
  if (!read.ok()) throw ToolError(read.error->message());
  ImageBuffer image;
  image.name = path.filename().string();
  image.bytes = std::move(read.bytes);
  if (image.bytes.size() < 4)
    throw ToolError(path.string() + ": truncated image, " + std::to_string(image.bytes.size()) +
                    " bytes and no whole header");
  const int width_bits = image.width_bits();
  const int height = image.height();
  if (width_bits == 0 || width_bits % 2 != 0 || width_bits > 16384 || height == 0 ||
      height > 0x7FFF)
    throw ToolError(path.string() + ": not an image file (header says " +
                    std::to_string(width_bits) + " bits by " + std::to_string(height) + " rows)");
  const std::size_t expected = image_file_size(width_bits / 2, height);
  if (image.bytes.size() < expected)
    throw ToolError(path.string() + ": truncated image, " + std::to_string(image.bytes.size()) +
                    " bytes of the " + std::to_string(expected) + " its header promises");
  if (image.bytes.size() > expected)
    throw ToolError(path.string() + ": " + std::to_string(image.bytes.size()) +
                    " bytes, more than the " + std::to_string(expected) + " its header promises");
  return image;
}

void write_image_png(const ImageBuffer& image, const std::filesystem::path& path, int palette,
                     int scale) {
  const int width = image.width_bits() / 2;
  const int height = image.height();
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width * scale) *
                                static_cast<std::size_t>(height * scale) * 3);
  std::size_t at = 0;
  for (int y = 0; y < height * scale; ++y) {
    for (int x = 0; x < width * scale; ++x) {
      const Rgb c = palette_colour(palette, image_pixel(image, x / scale, y / scale));
      rgb[at++] = c.r;
      rgb[at++] = c.g;
      rgb[at++] = c.b;
    }
  }
  std::string error;
  if (!write_png_rgb(path, width * scale, height * scale, rgb, &error))
    throw ToolError(path.string() + ": " + error);
}

namespace {

ToolError wrong_size(const std::filesystem::path& in, const PictureFile& file, png_uint_32 width,
                     png_uint_32 height) {
  return ToolError(in.string() + ": " + std::to_string(width) + "x" + std::to_string(height) +
                   " is not the " + std::to_string(file.width) + "x" + std::to_string(file.height) +
                   " of " + file.name + " nor a whole multiple of it");
}

}  // namespace

ColourPicture read_png_colours(const std::filesystem::path& path, int palette,
                               const PictureFile* box) {
  FileBytes read = read_whole_file(path, FileKind::picture);
  if (!read.ok()) throw ToolError(read.error->message());
  // libpng reads from a stream; the bytes read are one.
  std::FILE* file =
      read.bytes.empty() ? nullptr : ::fmemopen(read.bytes.data(), read.bytes.size(), "rb");
  if (!file) throw ToolError(path.string() + ": not a readable PNG (empty)");
  DecodedPng decoded;
  ReadContext context;
  context.box = box;
  const bool ok = decode_png(file, decoded, context);
  std::fclose(file);
  if (!ok && context.wrong_size) throw wrong_size(path, *box, decoded.width, decoded.height);
  if (!ok)
    throw ToolError(path.string() + ": not a readable PNG" +
                    (context.message[0] ? std::string(" (") + context.message + ")" : ""));

  ColourPicture picture;
  picture.width = static_cast<int>(decoded.width);
  picture.height = static_cast<int>(decoded.height);
  picture.colours.resize(static_cast<std::size_t>(picture.width) *
                         static_cast<std::size_t>(picture.height));
  if (decoded.indexed) {
    for (std::size_t i = 0; i < picture.colours.size(); ++i) {
      if (decoded.data[i] > 3)
        throw ToolError(path.string() + ": uses palette entry " + std::to_string(decoded.data[i]) +
                        "; only entries 0-3 are colours");
      picture.colours[i] = decoded.data[i];
    }
    return picture;
  }
  // First the count of colours, so that a picture of too many is named as
  // such whichever of its colours the palette lacks.
  std::map<std::uint32_t, int> seen;  // RGB -> colour number, -1 when not in the palette
  auto key_of = [&](std::size_t i) {
    const std::uint8_t* rgb = decoded.data.data() + 3 * i;
    return static_cast<std::uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
  };
  for (std::size_t i = 0; i < picture.colours.size(); ++i) {
    const std::uint32_t key = key_of(i);
    if (seen.contains(key)) continue;
    if (seen.size() == 4)
      throw ToolError(path.string() + ": more than four colours; a picture has four at most");
    const std::uint8_t* rgb = decoded.data.data() + 3 * i;
    int colour = -1;
    for (int c = 0; c < 4; ++c)
      if (palette_colour(palette, c) == Rgb{rgb[0], rgb[1], rgb[2]}) colour = c;
    seen.emplace(key, colour);
  }
  for (std::size_t i = 0; i < picture.colours.size(); ++i) {
    const int colour = seen.at(key_of(i));
    if (colour < 0) {
      const auto x = static_cast<int>(i % decoded.width);
      const auto y = static_cast<int>(i / decoded.width);
      throw ToolError(path.string() + ": colour " + hex_colour(decoded.data.data() + 3 * i) +
                      " at (" + std::to_string(x) + ", " + std::to_string(y) +
                      ") is not a colour of palette " + std::to_string(palette));
    }
    picture.colours[i] = static_cast<std::uint8_t>(colour);
  }
  return picture;
}

void import_png(const std::filesystem::path& in, const std::filesystem::path& out, int palette) {
  const PictureFile file = picture_named_by(out);
  const bool as_source = out.extension() == ".txt";
  const ColourPicture picture = read_png_colours(in, palette, &file);
  const int scale = picture.width / file.width;
  auto colour_at = [&](int x, int y) {
    return picture.colours[static_cast<std::size_t>(y * picture.width + x)];
  };
  std::vector<std::string> rows(static_cast<std::size_t>(file.height),
                                std::string(static_cast<std::size_t>(file.width), '.'));
  ImageBuffer image = make_image(file.width, file.height, file.name);
  for (int y = 0; y < file.height; ++y) {
    for (int x = 0; x < file.width; ++x) {
      const std::uint8_t colour = colour_at(x * scale, y * scale);
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
          if (colour_at(x * scale + dx, y * scale + dy) != colour)
            throw ToolError(in.string() + ": the " + std::to_string(scale) + "x" +
                            std::to_string(scale) + " block of pixel (" + std::to_string(x) + ", " +
                            std::to_string(y) + ") is not of one colour");
      set_image_pixel(image, x, y, colour);
      rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = ".123"[colour];
    }
  }
  if (as_source) {
    const std::string text = format_sprite_source(file.name, file.width, file.height, rows);
    write_tool_output(out, std::vector<std::uint8_t>(text.begin(), text.end()));
  } else {
    write_tool_output(out, image.bytes);
  }
}

}  // namespace botnim::sprites
