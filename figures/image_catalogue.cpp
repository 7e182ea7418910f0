/*
 * Expands the table of image kinds into one record per file and maps a record back to its buffer
 * in the sprite store. The list is built on the first request and shared afterwards.
 */
#include "figures/image_catalogue.h"

namespace botnim {

namespace {

std::vector<ImageFile> make_catalogue() {
  std::vector<ImageFile> files;
  for (const ImageKindInfo& kind : image_kinds) {
    // Corners are inclusive, so a width of 24 spans 0 to 23.
    const std::uint32_t size = image_size(0, 0, kind.width - 1, kind.height - 1);
    for (int i = 0; i < kind.count; ++i) {
      std::string name = kind.stem;
      // Index 0 becomes A, so nine heads end at HEAD_I.BIN; a single-file kind gets no letter.
      if (kind.count > 1) name += std::string("_") + static_cast<char>('A' + i);
      name += ".BIN";
      files.push_back(
          {name, kind.kind, static_cast<std::size_t>(i), kind.width, kind.height, size});
    }
  }
  return files;
}

// Store deduces as const or non-const, letting both public overloads share this switch. An index
// past its kind's array makes at() throw.
template <typename Store>
auto& entry_of(Store& store, const ImageFile& file) {
  switch (file.kind) {
    case ImageKind::head:
      return store.head_frames.at(file.index);
    case ImageKind::blink:
      return store.blink_frames.at(file.index);
    case ImageKind::body:
      return store.body_image;
    case ImageKind::blow:
      return store.blow_frames.at(file.index);
    case ImageKind::arm:
      return store.arm_frames.at(file.index);
    case ImageKind::fire:
      return store.fire_frames.at(file.index);
    case ImageKind::screen:
      break;
  }
  return store.screen_image;
}

}  // namespace

const std::vector<ImageFile>& image_catalogue() {
  static const std::vector<ImageFile> files = make_catalogue();
  return files;
}

ImageBuffer& store_entry(SpriteStore& store, const ImageFile& file) {
  return entry_of(store, file);
}
const ImageBuffer& store_entry(const SpriteStore& store, const ImageFile& file) {
  return entry_of(store, file);
}

}  // namespace botnim
