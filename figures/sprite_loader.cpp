#include <new>

#include "figures/figures.h"
#include "figures/image_catalogue.h"
#include "machine/game_files.h"

namespace botnim {

namespace {

// Fills one entry: a zeroed buffer of the file's size, then as much of the
// file as it holds (a short file leaves the rest zero, a long one is cut).
// False when the buffer cannot be had or the file cannot be opened.
bool load_entry(ImageBuffer& entry, const ImageFile& file) {
  entry.name = file.name;
  try {
    entry.bytes.assign(file.size, 0);
  } catch (const std::bad_alloc&) {
    entry.bytes.clear();
    return false;
  }
  return read_file_block(file.name, entry.bytes);
}

}  // namespace

bool load_sprites(SpriteStore& store, std::string* first_failed) {
  bool all_loaded = true;
  for (const ImageFile& file : image_catalogue()) {
    if (load_entry(store_entry(store, file), file)) continue;
    if (all_loaded && first_failed) *first_failed = file.name;
    all_loaded = false;
  }
  return all_loaded;
}

}  // namespace botnim
