#include "tools/sprites/picture_files.h"

#include <algorithm>
#include <cctype>

namespace botnim::sprites {

namespace {

void add_series(std::vector<PictureFile>& files, std::string_view prefix, int count, int width,
                int height) {
  for (int i = 0; i < count; ++i) {
    std::string name(prefix);
    name += static_cast<char>('A' + i);
    name += ".BIN";
    files.push_back({name, width, height});
  }
}

std::vector<PictureFile> make_picture_files() {
  std::vector<PictureFile> files;
  add_series(files, "HEAD_", 9, 24, 18);
  add_series(files, "BLINK_", 9, 24, 18);
  files.push_back({"BODY.BIN", 24, 27});
  add_series(files, "BLOW_", 6, 24, 42);
  add_series(files, "ARMS_", 10, 10, 18);
  add_series(files, "FIRE_", 6, 24, 18);
  files.push_back({"SCREEN.BIN", 320, 200});
  return files;
}

bool same_name(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
}

}  // namespace

const std::vector<PictureFile>& picture_files() {
  static const std::vector<PictureFile> files = make_picture_files();
  return files;
}

std::optional<PictureFile> find_picture_file(std::string_view name) {
  for (const PictureFile& file : picture_files())
    if (same_name(file.name, name)) return file;
  return std::nullopt;
}

std::size_t image_file_size(int width, int height) {
  return 4 + static_cast<std::size_t>(height) * ((2 * static_cast<std::size_t>(width) + 7) / 8);
}

}  // namespace botnim::sprites
