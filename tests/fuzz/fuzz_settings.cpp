// read_settings and save_settings on arbitrary CONFIG.BOT contents. The input
// gives the record's contents before the read, whether the file is missing,
// a directory, a named pipe or a file (under its own name or in lower case), and the file's
// bytes. After the read the record must be the file's bytes laid over the
// earlier record, byte by byte (a short file keeps the record's tail, bytes
// after the sixth count for nothing); a file that cannot be opened fails
// the read and leaves the record alone. A save then writes exactly the six
// bytes of the record, or nothing where the name is no regular file.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "shell/program_state.h"
#include "shell/settings_file.h"

namespace {

using namespace botnim;
namespace fs = std::filesystem;

const fs::path& directory() {
  static const fs::path path = [] {
    fs::path p = fs::temp_directory_path() / ("botnim_fuzz_settings_" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
  }();
  return path;
}

std::vector<std::uint8_t> file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  Machine& m = fuzz::fuzz_machine();
  m.set_game_directory(directory());
  for (const auto& item : fs::directory_iterator(directory())) fs::remove_all(item.path());

  std::array<std::uint8_t, settings_file_size> before{};
  for (auto& b : before) b = in.byte();
  Settings settings = settings_from_bytes(before);

  const std::uint8_t how = in.byte();
  const auto given = in.rest();
  const std::vector<std::uint8_t> contents(given.begin(), given.end());
  const bool is_file = (how & 3) >= 2;
  const fs::path written = directory() / ((how & 4) ? "config.bot" : "CONFIG.BOT");
  if ((how & 3) == 1) {
    // Something that is no file: a directory, or a named pipe, which must
    // not make either routine wait.
    if (how & 8)
      ::mkfifo(written.c_str(), 0644);
    else
      fs::create_directory(written);
  } else if (is_file) {
    std::ofstream out(written, std::ios::binary);
    out.write(reinterpret_cast<const char*>(contents.data()),
              static_cast<std::streamsize>(contents.size()));
  }

  const bool opened = read_settings(settings);

  std::array<std::uint8_t, settings_file_size> expected = before;
  if (is_file)
    for (std::size_t i = 0; i < expected.size() && i < contents.size(); ++i)
      expected[i] = contents[i];
  fuzz::check(opened == is_file, "the read does not say whether it opened");
  fuzz::check(settings_bytes(settings) == expected,
              "the record is not the file's bytes over its earlier contents");

  save_settings(settings);
  if ((how & 3) == 1) {
    fuzz::check(fs::is_directory(written) || fs::is_fifo(written), "saving replaced a non-file");
  } else {
    const std::vector<std::uint8_t> saved =
        file_bytes(is_file ? written : directory() / "CONFIG.BOT");
    fuzz::check(saved.size() == settings_file_size, "the saved file is not six bytes");
    fuzz::check(std::equal(saved.begin(), saved.end(), expected.begin()),
                "the saved file does not hold the record");
  }
  return 0;
}
