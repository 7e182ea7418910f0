#include <new>
#include <string>

#include "figures/figures.h"
#include "platform/game_files.h"
#include "shell/program_state.h"

namespace botnim {

namespace {

struct Box {
  int width, height;
};
constexpr Box head_box{24, 18};
constexpr Box body_box{24, 27};
constexpr Box blow_box{24, 42};
constexpr Box arm_box{10, 18};
constexpr Box screen_box{320, 200};

// Fills one entry: a zeroed buffer of the box's size, then as much of the file
// as it holds (a short file leaves the rest zero, a long one is cut). Clears
// files_ok when the buffer cannot be had or the file cannot be opened.
void load_entry(ImageBuffer& entry, const std::string& file_name, Box box) {
  entry.name = file_name;
  const std::uint32_t size = image_size(0, 0, box.width - 1, box.height - 1);
  try {
    entry.bytes.assign(size, 0);
  } catch (const std::bad_alloc&) {
    entry.bytes.clear();
    program.files_ok = 0;
    return;
  }
  if (!read_file_block(file_name, entry.bytes)) program.files_ok = 0;
}

// "HEAD_X.BIN" with the X replaced by the letter 'A' + index.
std::string numbered_name(const char* pattern, std::size_t index) {
  std::string name = pattern;
  name[name.find('X')] = static_cast<char>('A' + index);
  return name;
}

template <std::size_t N>
void load_table(std::array<ImageBuffer, N>& table, const char* pattern, Box box) {
  for (std::size_t i = 0; i < N; ++i) load_entry(table[i], numbered_name(pattern, i), box);
}

}  // namespace

void load_sprites() {
  SpriteStore& store = program.sprites;
  load_table(store.head_frames, "HEAD_X.BIN", head_box);
  load_table(store.blink_frames, "BLINK_X.BIN", head_box);
  load_entry(store.body_image, "BODY.BIN", body_box);
  load_table(store.blow_frames, "BLOW_X.BIN", blow_box);
  load_table(store.arm_frames, "ARMS_X.BIN", arm_box);
  load_table(store.fire_frames, "FIRE_X.BIN", head_box);
  load_entry(store.screen_image, "SCREEN.BIN", screen_box);
}

}  // namespace botnim
