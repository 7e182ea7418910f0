#include "machine/png_file.h"

#include <png.h>

#include <cstdio>
#include <system_error>
#include <vector>

namespace botnim {

namespace {

void set_error(std::string* error, std::string message) {
  if (error) *error = std::move(message);
}

}  // namespace

bool write_png_rgb(const std::filesystem::path& path, int width, int height,
                   std::span<const std::uint8_t> rgb, std::string* error) {
  if (width <= 0 || height <= 0 ||
      rgb.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
    set_error(error, "picture data does not match its size");
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    set_error(error, "cannot create " + path.string());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info;
  if (ok) {
    std::vector<png_const_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
      rows[static_cast<std::size_t>(y)] =
          rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
    if (setjmp(png_jmpbuf(png))) {
      ok = false;
    } else {
      png_init_io(png, file);
      png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                   PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                   PNG_FILTER_TYPE_DEFAULT);
      png_write_info(png, info);
      png_write_rows(png, const_cast<png_bytepp>(rows.data()), static_cast<png_uint_32>(height));
      png_write_end(png, nullptr);
    }
  }
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0) ok = false;
  if (!ok) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    set_error(error, "cannot write " + path.string());
  }
  return ok;
}

bool read_png_rgb(const std::filesystem::path& path, int* width, int* height,
                  std::vector<std::uint8_t>* rgb, std::string* error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    set_error(error, "cannot read " + path.string() + ": " + image.message);
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    set_error(error, "cannot read " + path.string() + ": " + image.message);
    png_image_free(&image);
    return false;
  }
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  *rgb = std::move(pixels);
  return true;
}

}  // namespace botnim
