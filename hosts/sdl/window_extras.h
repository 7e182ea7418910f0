#pragma once
// How the window opens and behaves, from its options and from how the
// player last left it.
#include <optional>

#include "hosts/sdl/window_size.h"
#include "machine/speaker_audio.h"

namespace botnim::sdl {

struct WindowExtras {
  bool full_screen = false;
  std::optional<int> scale;    // the window as this multiple of 320x240
  bool integer_scale = false;  // whole-number pixel sizes
  bool pause_on_focus_loss = false;
  std::optional<WindowSize> size;             // as the player left it (window_state.h); scale wins
  int volume = SpeakerAudio::default_volume;  // 0-100
  SpeakerSound sound = SpeakerSound::modelled;
};

}  // namespace botnim::sdl
