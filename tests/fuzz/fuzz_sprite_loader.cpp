// load_sprites on arbitrary directory contents. For each of the 42 image
// files the input decides: missing, a directory or a named pipe of that name, or a file
// (under its own name or in other letter case) of some length and bytes,
// possibly with a lying header. Afterwards every buffer must be exactly its
// kind's size, hold the file's bytes (the rest zero), and the load must succeed
// exactly when every file could be opened. Each loaded buffer is then drawn
// at a position from the input, so a header that promises more than the
// buffer holds is caught by AddressSanitizer if put_image trusted it.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "figures/figures.h"
#include "figures/image_catalogue.h"
#include "fuzz_support.h"

namespace {

using namespace botnim;
namespace fs = std::filesystem;

struct Entry {
  std::string file;
  std::size_t size;
  const ImageBuffer* buffer;
};

std::vector<Entry> store_entries(const SpriteStore& store) {
  std::vector<Entry> entries;
  for (const ImageFile& file : image_catalogue())
    entries.push_back({file.name, file.size, &store_entry(store, file)});
  return entries;
}

const fs::path& directory() {
  static const fs::path path = [] {
    fs::path p = fs::temp_directory_path() / ("botnim_fuzz_loader_" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
  }();
  return path;
}

std::string lower(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  Machine& m = fuzz::fuzz_machine();
  if (m.mode() != Machine::Mode::cga) enter_graphics_mode();
  m.set_game_directory(directory());
  for (const auto& item : fs::directory_iterator(directory())) fs::remove_all(item.path());

  SpriteStore store;
  const std::vector<Entry> entries = store_entries(store);
  std::vector<std::vector<std::uint8_t>> contents(entries.size());
  bool every_file_opens = true;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::uint8_t how = in.byte();
    const std::string& name = entries[i].file;
    switch (how & 7) {
      case 0:  // missing
        every_file_opens = false;
        continue;
      case 1:  // a directory where the file should be: it cannot be read
        fs::create_directory(directory() / name);
        every_file_opens = false;
        continue;
      case 7:  // a named pipe: no file either, and it must not block
        ::mkfifo((directory() / name).c_str(), 0644);
        every_file_opens = false;
        continue;
      default:
        break;
    }
    // Length: empty, short, exact or long, or a length from the input.
    std::size_t length = entries[i].size;
    switch ((how >> 3) & 7) {
      case 0:
        length = 0;
        break;
      case 1:
        length = in.byte() % entries[i].size;
        break;
      case 2:
        length = entries[i].size + 1 + in.byte();
        break;
      case 3:
        length = in.word() % (entries[i].size * 2 + 1);
        break;
      default:
        break;
    }
    std::vector<std::uint8_t>& bytes = contents[i];
    const auto given = in.take(length);
    bytes.assign(given.begin(), given.end());
    // Pad with a pattern when the input runs out, so long files stay long.
    for (std::size_t k = bytes.size(); k < length; ++k)
      bytes.push_back(static_cast<std::uint8_t>(k * 31 + i));
    const std::string on_disk = (how & 0x40) ? lower(name) : name;
    std::ofstream out(directory() / on_disk, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  const bool loaded = load_sprites(store);

  fuzz::check(loaded == every_file_opens,
              "the load does not say whether every file could be opened");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ImageBuffer& buffer = *entries[i].buffer;
    fuzz::check(buffer.bytes.size() == entries[i].size, "a buffer is not its kind's size");
    const std::vector<std::uint8_t>& file = contents[i];
    for (std::size_t k = 0; k < buffer.bytes.size(); ++k) {
      const std::uint8_t expected = k < file.size() ? file[k] : 0;
      fuzz::check(buffer.bytes[k] == expected, "a buffer does not hold its file's bytes");
    }
  }

  // Draw every buffer, whatever its header says.
  for (const Entry& entry : entries) {
    const int x = in.byte() % 320;
    const int y = in.byte() % 200;
    put_image(x, y, *entry.buffer, (x & 1) ? ImageAction::exclusive_or : ImageAction::copy);
  }
  return 0;
}
