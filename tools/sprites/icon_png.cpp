/*
 * Encodes square RGBA pixels as a PNG in memory and hands the finished bytes to write_whole_file,
 * so an encoding failure never touches the file.
 */
#include "tools/sprites/icon_png.h"

#include <png.h>

#include <string>

#include "machine/file_writer.h"
#include "tools/sprites/sprite_png.h"

namespace botnim::sprites {

void write_icon_png(const std::filesystem::path& path, int size,
                    const std::vector<std::uint8_t>& rgba) {
  // Size is tested first, because a negative one would wrap in the casts; size 32 needs 4096
  // bytes.
  if (size <= 0 ||
      rgba.size() != static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4)
    throw ToolError("icon pixels do not match its size");
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t bytes = 0;
  // With no buffer libpng only reports in bytes how much room the PNG needs; the next call encodes
  // into it.
  if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, rgba.data(), 0, nullptr))
    throw ToolError(std::string("cannot encode the icon: ") + image.message);
  std::vector<std::uint8_t> encoded(bytes);
  if (!png_image_write_to_memory(&image, encoded.data(), &bytes, 0, rgba.data(), 0, nullptr))
    throw ToolError(std::string("cannot encode the icon: ") + image.message);
  // The second call sets bytes to the length really written, so any spare room is cut off.
  encoded.resize(bytes);

  if (const auto failure = write_whole_file(path, encoded)) throw ToolError(failure->message());
}

}  // namespace botnim::sprites
