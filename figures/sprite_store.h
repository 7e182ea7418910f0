#pragma once
// The loaded images, one buffer per file, each of exactly its kind's size.
#include <array>

#include "machine/image_buffer.h"

namespace botnim {

struct SpriteStore {
  std::array<ImageBuffer, 9> head_frames;   // HEAD_A.BIN ... HEAD_I.BIN
  std::array<ImageBuffer, 9> blink_frames;  // BLINK_A.BIN ... BLINK_I.BIN
  ImageBuffer body_image;                   // BODY.BIN
  std::array<ImageBuffer, 6> blow_frames;   // BLOW_A.BIN ... BLOW_F.BIN
  std::array<ImageBuffer, 10> arm_frames;   // ARMS_A.BIN ... ARMS_J.BIN
  std::array<ImageBuffer, 6> fire_frames;   // FIRE_A.BIN ... FIRE_F.BIN
  ImageBuffer screen_image;                 // SCREEN.BIN
};

}  // namespace botnim
