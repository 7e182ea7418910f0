#include "machine/png_file.h"

#include <png.h>

#include <vector>

#include "machine/file_reader.h"
#include "machine/file_writer.h"

namespace botnim {

namespace {

void set_error(std::string* error, std::string message) {
  if (error) *error = std::move(message);
}

// libpng hands its output here a piece at a time; a failed write is kept by
// the writer and reported when it finishes.
void write_to_file(png_structp png, png_bytep data, png_size_t length) {
  auto* writer = static_cast<FileWriter*>(png_get_io_ptr(png));
  writer->write(std::span<const std::uint8_t>(data, length));
}

void flush_nothing(png_structp) {}

}  // namespace

bool write_png_rgb(const std::filesystem::path& path, int width, int height,
                   std::span<const std::uint8_t> rgb, std::string* error) {
  if (width <= 0 || height <= 0 ||
      rgb.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
    set_error(error, "picture data does not match its size");
    return false;
  }
  FileWriter writer(path);
  if (!writer.is_open()) {
    set_error(error, writer.error()->message());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool encoded = png && info;
  if (encoded) {
    std::vector<png_const_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
      rows[static_cast<std::size_t>(y)] =
          rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
    if (setjmp(png_jmpbuf(png))) {
      encoded = false;
    } else {
      png_set_write_fn(png, &writer, write_to_file, flush_nothing);
      png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                   PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                   PNG_FILTER_TYPE_DEFAULT);
      png_write_info(png, info);
      png_write_rows(png, const_cast<png_bytepp>(rows.data()), static_cast<png_uint_32>(height));
      png_write_end(png, nullptr);
    }
  }
  png_destroy_write_struct(&png, &info);
  if (!encoded) {
    // The writer gives up when it goes: the target stays as it was.
    set_error(error, "cannot write " + path.string() + ": the picture could not be encoded");
    return false;
  }
  if (const auto failed = writer.finish()) {
    set_error(error, failed->message());
    return false;
  }
  return true;
}

bool read_png_rgb(const std::filesystem::path& path, int* width, int* height,
                  std::vector<std::uint8_t>* rgb, std::string* error) {
  const FileBytes file = read_whole_file(path, FileKind::picture);
  if (!file.ok()) {
    set_error(error, file.error->message());
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.bytes.data(), file.bytes.size())) {
    set_error(error, "cannot read " + path.string() + ": " + image.message);
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  // The header's size decides before anything is decoded: a small file may
  // declare a huge picture.
  constexpr std::size_t largest_decoded_bytes = 24u << 20;
  if (PNG_IMAGE_SIZE(image) > largest_decoded_bytes) {
    set_error(error, "cannot read " + path.string() + ": " + std::to_string(image.width) + "x" +
                         std::to_string(image.height) + " is larger than the " +
                         std::to_string(largest_decoded_bytes) + " bytes a picture may take");
    png_image_free(&image);
    return false;
  }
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
