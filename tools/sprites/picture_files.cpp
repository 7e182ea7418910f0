#include "tools/sprites/picture_files.h"

#include <algorithm>
#include <cctype>

#include "figures/image_catalogue.h"
#include "machine/text_format.h"

namespace botnim::sprites {

namespace {

std::vector<PictureFile> make_picture_files() {
  std::vector<PictureFile> files;
  for (const ImageFile& file : image_catalogue())
    files.push_back({file.name, file.width, file.height});
  return files;
}

}  // namespace

const std::vector<PictureFile>& picture_files() {
  static const std::vector<PictureFile> files = make_picture_files();
  return files;
}

std::optional<PictureFile> find_picture_file(std::string_view name) {
  for (const PictureFile& file : picture_files())
    if (same_ignoring_case(file.name, name)) return file;
  return std::nullopt;
}

std::size_t image_file_size(int width, int height) {
  return 4 + static_cast<std::size_t>(height) * ((2 * static_cast<std::size_t>(width) + 7) / 8);
}

}  // namespace botnim::sprites
