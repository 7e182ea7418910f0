#pragma once
// The 42 image files of the game: their names, kinds, boxes and sizes, in
// the order they are loaded. The loader, the sprite tool, the build's list of
// game files, the tests, the fuzzers and the benchmarks all take them from
// here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "figures/sprite_store.h"

namespace botnim {

enum class ImageKind { head, blink, body, blow, arm, fire, screen };

struct ImageKindInfo {
  ImageKind kind;
  const char* stem;  // HEAD -> HEAD_A.BIN ...; a kind of one file is STEM.BIN
  int count;         // files of this kind, lettered from A
  int width, height;
};

// The kinds in load order.
inline constexpr std::array<ImageKindInfo, 7> image_kinds = {{
    {ImageKind::head, "HEAD", 9, 24, 18},
    {ImageKind::blink, "BLINK", 9, 24, 18},
    {ImageKind::body, "BODY", 1, 24, 27},
    {ImageKind::blow, "BLOW", 6, 24, 42},
    {ImageKind::arm, "ARMS", 10, 10, 18},
    {ImageKind::fire, "FIRE", 6, 24, 18},
    {ImageKind::screen, "SCREEN", 1, 320, 200},
}};

struct ImageFile {
  std::string name;  // HEAD_A.BIN
  ImageKind kind;
  std::size_t index;  // within its kind: 0 for A
  int width, height;
  std::uint32_t size;  // bytes of the file: header and pixels
};

// All 42 files in load order.
const std::vector<ImageFile>& image_catalogue();

// The store's buffer for a file.
ImageBuffer& store_entry(SpriteStore& store, const ImageFile& file);
const ImageBuffer& store_entry(const SpriteStore& store, const ImageFile& file);

}  // namespace botnim
