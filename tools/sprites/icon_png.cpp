#include "tools/sprites/icon_png.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/sprites/sprite_png.h"

namespace botnim::sprites {

void write_icon_png(const std::filesystem::path& path, int size,
                    const std::vector<std::uint8_t>& rgba) {
  if (size <= 0 ||
      rgba.size() != static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4)
    throw ToolError("icon pixels do not match its size");
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t bytes = 0;
  if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, rgba.data(), 0, nullptr))
    throw ToolError(std::string("cannot encode the icon: ") + image.message);
  std::vector<std::uint8_t> encoded(bytes);
  if (!png_image_write_to_memory(&image, encoded.data(), &bytes, 0, rgba.data(), 0, nullptr))
    throw ToolError(std::string("cannot encode the icon: ") + image.message);
  encoded.resize(bytes);

  std::string temporary = path.string() + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) throw ToolError("cannot write " + path.string() + ": " + std::strerror(errno));
  std::size_t done = 0;
  int failure = 0;
  while (failure == 0 && done < encoded.size()) {
    const ssize_t wrote = ::write(fd, encoded.data() + done, encoded.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0)
      failure = wrote < 0 ? errno : ENOSPC;
    else
      done += static_cast<std::size_t>(wrote);
  }
  // mkstemp makes the file 0600; an icon is for everyone to read.
  if (failure == 0 && ::fchmod(fd, 0644) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) failure = errno;
  if (failure != 0) {
    std::remove(temporary.c_str());  // ours, made by mkstemp above
    throw ToolError("cannot write " + path.string() + ": " + std::strerror(failure));
  }
}

}  // namespace botnim::sprites
