/*
 * Ties a set of files on disk to the life of one object: the constructor writes them, the
 * destructor deletes them. Tests can then overwrite or delete single files to set up damaged or
 * missing ones.
 */
#pragma once
// A temporary game directory holding the 42 image files, each of its kind's
// size with a valid header and a pattern of pixels, for tests that load them.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "figures/image_catalogue.h"
#include "machine/image_buffer.h"

namespace botnim::testing {

class GameFilesDirectory {
 public:
  GameFilesDirectory() {
    // The process id separates test programs running at once, the counter separates objects within
    // one.
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("botnim_files_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    std::uint8_t fill = 1;
    for (const ImageFile& spec : image_catalogue()) {
      ImageBuffer image = make_image(spec.width, spec.height);
      // The first 4 bytes are the header from make_image and stay as they are.
      for (std::size_t i = 4; i < image.bytes.size(); ++i) image.bytes[i] = fill;
      // Wraps modulo 256, giving 1, 8, 43, 218, 69 and so on, with no repeat within 256 files.
      fill = static_cast<std::uint8_t>(fill * 5 + 3);
      write(spec.name, image.bytes);
    }
  }
  ~GameFilesDirectory() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  GameFilesDirectory(const GameFilesDirectory&) = delete;
  GameFilesDirectory& operator=(const GameFilesDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  void remove(const std::string& name) const { std::filesystem::remove(path_ / name); }

 private:
  std::filesystem::path path_;
};

}  // namespace botnim::testing
